#include "command_line.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "explain.h"
#include "runner.h"
#include "tour.h"

namespace tarvello::runner {

namespace {

constexpr const char* kUsage =
    "usage: tarvello-sim [--report FILE] [--quiet] [SCENARIO.json | -] [-- PROGRAM-ARGUMENTS...]\n"
    "       tarvello-sim --explain FILE [--json]\n"
    "Runs Tarvello on the simulated desktop, driven by the scenario (the built-in tour when none\n"
    "is given, standard input for -), and prints its timeline.\n"
    "  --report FILE   write the report as JSON to FILE (- for standard output)\n"
    "  --quiet         leave out the timeline\n"
    "  --explain FILE  run the dialog fix once on FILE (a capture, one window's element tree, or\n"
    "                  a scenario after all its events) and tell what it did, step by step\n"
    "  --json          with --explain: tell it as one JSON object\n";

struct Source {
    std::string name;  // as messages name it
    std::string text;
    std::string error;
};

Source readSource(const std::optional<std::string>& scenario, std::istream& in) {
    if (!scenario) return {"tour.json", builtInTour(), ""};
    std::ostringstream text;
    if (*scenario == "-") {
        text << in.rdbuf();
        return {"<stdin>", text.str(), ""};
    }
    std::ifstream file(*scenario);
    if (!file) return {*scenario, "", *scenario + ": cannot be read"};
    text << file.rdbuf();
    return {*scenario, text.str(), ""};
}

// "line 3, column 5: syntax error while parsing object - unexpected '}'" from the parser's
// message, which begins with its own exception name.
std::string parseFault(const nlohmann::json::parse_error& error) {
    const std::string what = error.what();
    const std::string marker = "parse error at ";
    const auto at = what.find(marker);
    return at == std::string::npos ? what : what.substr(at + marker.size());
}

std::optional<nlohmann::json> parseDocument(const Source& source, std::string& error) {
    try {
        return nlohmann::json::parse(source.text);
    } catch (const nlohmann::json::parse_error& fault) {
        error = source.name + ": not valid JSON: " + parseFault(fault);
        return std::nullopt;
    }
}

bool writeReport(const std::string& target, const nlohmann::json& report, std::ostream& out,
                 std::ostream& err) {
    const std::string text = report.dump(2) + "\n";
    if (target == "-") {
        out << text;
        return true;
    }
    std::ofstream file(target);
    file << text;
    if (file.flush()) return true;
    err << target << ": cannot be written\n";
    return false;
}

// 0 after the fix ran, whatever it found; 2 for a file that describes no desktop.
int explainFile(const std::string& file, bool asJson, std::istream& in, std::ostream& out,
                std::ostream& err) {
    const Source source = readSource(file, in);
    std::string error = source.error;
    std::optional<nlohmann::json> document;
    if (error.empty()) document = parseDocument(source, error);
    Explanation explanation;
    if (document) {
        explanation = explain(*document);
        if (!explanation.error.empty()) error = source.name + ": " + explanation.error;
    }
    if (!error.empty()) {
        err << error << "\n";
        return 2;
    }
    if (asJson) {
        out << explanationJson(explanation).dump(2) << "\n";
    } else {
        printExplanation(explanation, out);
    }
    return 0;
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    CommandLine& line = parsed.commandLine;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            line.programArguments.assign(arguments.begin() + static_cast<long>(i) + 1,
                                         arguments.end());
            break;
        }
        if (argument == "--report") {
            if (i + 1 == arguments.size()) return {line, "--report needs a file name or -"};
            line.report = arguments[++i];
        } else if (argument == "--quiet") {
            line.quiet = true;
        } else if (argument == "--explain") {
            if (i + 1 == arguments.size()) return {line, "--explain needs a file name or -"};
            line.explain = arguments[++i];
        } else if (argument == "--json") {
            line.json = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            return {line, "unknown option " + argument};
        } else if (line.scenario) {
            return {line, "more than one scenario: " + *line.scenario + " and " + argument};
        } else {
            line.scenario = argument;
        }
    }
    if (line.json && !line.explain) return {line, "--json goes with --explain"};
    if (line.explain && (line.scenario || line.report || line.quiet)) {
        return {line, "--explain runs no scenario: leave out the scenario, --report and --quiet"};
    }
    return parsed;
}

int simulatorMain(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                  std::ostream& err) {
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.error.empty()) {
        err << "tarvello-sim: " << parsed.error << "\n" << kUsage;
        return 2;
    }
    const CommandLine& line = parsed.commandLine;
    if (line.help) {
        out << kUsage;
        return 0;
    }
    if (line.explain) return explainFile(*line.explain, line.json, in, out, err);
    const Source source = readSource(line.scenario, in);
    std::string error = source.error;
    std::optional<nlohmann::json> document;
    if (error.empty()) document = parseDocument(source, error);
    RunResult result;
    if (document) {
        result =
            runScenario(*document, line.programArguments, source.name, line.quiet ? nullptr : &out);
        if (!result.error.empty()) error = source.name + ": " + result.error;
    }
    if (!error.empty()) {
        err << error << "\n";
        return 2;
    }
    if (line.report && !writeReport(*line.report, result.report, out, err)) return 1;
    return 0;
}

}  // namespace tarvello::runner
