#include "command_line.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>

#include "explain.h"
#include "report_file.h"
#include "runner.h"
#include "scenario.h"
#include "text_format.h"
#include "tour.h"

namespace tarvello::simtool {

namespace {

constexpr const char* kUsage =
    "usage: tarvello-sim [--report FILE] [--quiet] [SCENARIO.json | -] [-- PROGRAM-ARGUMENTS...]\n"
    "       tarvello-sim --explain FILE [--json]\n"
    "Runs Tarvello on the simulated desktop, driven by the scenario (the built-in tour when none\n"
    "is given, standard input for -), and prints its timeline.\n"
    "  --report FILE   write the report as JSON to FILE (- for standard output, after the\n"
    "                  timeline)\n"
    "  --quiet         leave out the timeline\n"
    "  --explain FILE  run the dialog fix once on FILE (a capture, one window's element tree, or\n"
    "                  a scenario after all its events) and tell what it did, step by step\n"
    "  --json          with --explain: tell it as one JSON object\n"
    "  --help, -h      show this and exit\n"
    "  -- ARGUMENTS    give the arguments to the first instance of Tarvello: -- --debug shows its\n"
    "                  debug lines; a restart passes only what the program itself passes\n"
    "Exit status: 0 after a run; 1 when the report cannot be written at the end; 2 for a usage\n"
    "error or a scenario that cannot run (one line on standard error, nothing run).\n"
    "The scenario format and the timeline: docs/simulator.md in the source tree.\n";

Source readSource(const std::optional<std::string>& scenario, std::istream& in) {
    if (!scenario) return {"tour.json", builtInTour(), ""};
    if (*scenario == "-") return readScenarioStream(in, "<stdin>");
    return readScenarioFile(*scenario);
}

// Standard output on a terminal that can show bold.
bool showsBold(const std::ostream& out) {
    const char* term = std::getenv("TERM");
    return &out == &std::cout && ::isatty(STDOUT_FILENO) && term && std::string(term) != "dumb";
}

bool writeReport(const std::string& target, const nlohmann::json& report, std::ostream& out,
                 std::ostream& err) {
    // Program arguments come from the command line and need not be UTF-8.
    const std::string text =
        report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (target == "-") {
        errno = 0;
        out << text << std::flush;
        if (out) return true;
        // A reader that went away (`| head -1`) takes the report with it: not a success.
        const std::string why = errno ? std::string(": ") + std::strerror(errno) : "";
        err << "-: the report cannot be written to standard output" << why << "\n";
        return false;
    }
    const std::string fault = writeReportFile(target, text);
    if (fault.empty()) return true;
    err << printable(fault) << "\n";
    return false;
}

// 0 after the fix ran, whatever it found; 2 for a file that describes no desktop.
int explainFile(const std::string& file, bool asJson, std::istream& in, std::ostream& out,
                std::ostream& err) {
    const Source source = readSource(file, in);
    std::string error = source.error;
    std::optional<nlohmann::json> document;
    if (error.empty()) {
        document = parseScenarioText(source.text, error);
        if (!document) error = source.name + ": " + error;
    }
    Explanation explanation;
    if (document) {
        explanation = explain(*document);
        if (!explanation.error.empty()) error = source.name + ": " + explanation.error;
    }
    if (!error.empty()) {
        err << printable(error) << "\n";
        return 2;
    }
    if (asJson) {
        out << explanationJson(explanation).dump(2) << "\n";
    } else {
        printExplanation(explanation, out);
    }
    return 0;
}

// Why the option at `at` has no file name after it, or "". A value that looks like an option
// is most likely one typed where the file name was left out.
std::string valueFault(const std::vector<std::string>& arguments, std::size_t at) {
    const std::string needs = arguments[at] + " needs a file name or -";
    if (at + 1 == arguments.size()) return needs;
    const std::string& value = arguments[at + 1];
    if (value.size() > 1 && value[0] == '-') {
        return needs + ", not " + value + " (a file of that name: ./" + value + ")";
    }
    return "";
}

// What a run cannot take; the one file, if any, becomes the scenario.
std::string runFault(CommandLine& line, const std::vector<std::string>& files) {
    if (files.size() > 1) return "more than one scenario: " + files[0] + " and " + files[1];
    if (line.json) return "--json goes with --explain";
    if (!files.empty()) line.scenario = files[0];
    return "";
}

// What --explain would ignore is refused by name; the one file becomes the one explained.
std::string explainFault(CommandLine& line, const std::vector<std::string>& files) {
    if (files.empty()) return "--explain needs a file name or -";
    if (files.size() > 1) return "--explain takes one file: " + files[0] + " and " + files[1];
    std::string ignored;
    if (line.report) ignored += ", --report";
    if (line.quiet) ignored += ", --quiet";
    if (!line.programArguments.empty()) ignored += ", -- and what follows it";
    if (!ignored.empty()) return "--explain runs no scenario: leave out " + ignored.substr(2);
    line.explain = files[0];
    return "";
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    CommandLine& line = parsed.commandLine;
    bool explain = false;
    std::vector<std::string> files;
    std::set<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            line.programArguments.assign(arguments.begin() + static_cast<long>(i) + 1,
                                         arguments.end());
            break;
        }
        const bool option = argument.size() > 1 && argument[0] == '-';
        if (option && !given.insert(argument).second) return {line, argument + " given twice"};
        if (argument == "--report") {
            if (std::string fault = valueFault(arguments, i); !fault.empty()) return {line, fault};
            line.report = arguments[++i];
        } else if (argument == "--quiet") {
            line.quiet = true;
        } else if (argument == "--explain") {
            explain = true;
        } else if (argument == "--json") {
            line.json = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (option) {
            return {line, "unknown option " + argument};
        } else {
            files.push_back(argument);
        }
    }
    parsed.error = explain ? explainFault(line, files) : runFault(line, files);
    return parsed;
}

int simulatorMain(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                  std::ostream& err) {
    // A reader that goes away (`| head -1`) ends the timeline, not the run: the report is still
    // written.
    std::signal(SIGPIPE, SIG_IGN);
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.error.empty()) {
        err << "tarvello-sim: " << printable(parsed.error) << " (tarvello-sim --help shows how)\n";
        return 2;
    }
    CommandLine line = parsed.commandLine;
    // Opened by a name, standard output's file would be written over by the timeline still
    // buffered, or replaced by the report.
    if (line.report && (*line.report == "/dev/stdout" ||
                        (&out == &std::cout && namesStandardOutput(*line.report)))) {
        line.report = "-";
    }
    if (line.help) {
        out << kUsage;
        return 0;
    }
    if (line.explain) return explainFile(*line.explain, line.json, in, out, err);
    Source source = readSource(line.scenario, in);
    std::string error = source.error;
    ParsedScenario scenario;
    if (error.empty()) {
        scenario = readScenario(source.text);
        // The run needs the scenario only; a large text would otherwise stay beside it.
        std::string().swap(source.text);
        if (!scenario.error.empty()) error = source.name + ": " + scenario.error;
    }
    // Checked before the run, so that a report that cannot be written fails before the work.
    if (error.empty() && line.report && *line.report != "-") {
        const bool fromStdin = line.scenario == "-";
        error = reportTargetFault(*line.report, fromStdin ? std::nullopt : line.scenario,
                                  fromStdin && &in == &std::cin);
    }
    RunResult result;
    if (error.empty()) {
        result = runScenario(scenario, line.programArguments, source.name,
                             line.quiet ? nullptr : &out, showsBold(out));
        if (!result.error.empty()) error = source.name + ": " + result.error;
    }
    if (!error.empty()) {
        err << printable(error) << "\n";
        return 2;
    }
    if (line.report && !writeReport(*line.report, result.report, out, err)) return 1;
    return 0;
}

}  // namespace tarvello::simtool
