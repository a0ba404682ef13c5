#include "command/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>

#include "command/report_file.h"
#include "explain/explain.h"
#include "read/scenario.h"
#include "read/tour.h"
#include "tell/run_and_tell.h"
#include "words/escaping.h"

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
    "Exit status: 0 after a run; 1 when the report, the timeline or the explanation cannot be\n"
    "written; 2 for a usage error or a scenario that cannot run (one line on standard error,\n"
    "nothing run).\n"
    "The scenario format and the timeline: docs/simulator.md in the source tree.\n";

// Why descriptor 0 cannot be read, or "": a stream reads one that is closed, open for writing
// only or a directory as if it were empty.
std::string standardInputFault() {
    const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
    if (flags < 0) return std::strerror(errno);
    if ((flags & O_ACCMODE) == O_WRONLY) return std::strerror(EBADF);
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) == 0 && S_ISDIR(status.st_mode))
        return std::strerror(EISDIR);
    return "";
}

Source readSource(const std::optional<std::string>& scenario, std::istream& in) {
    if (!scenario) return {"tour.json", builtInTour(), ""};
    if (*scenario == "-") {
        const std::string fault = &in == &std::cin ? standardInputFault() : "";
        if (!fault.empty()) return {"<stdin>", "", "<stdin>: cannot be read: " + fault};
        return readScenarioStream(in, "<stdin>");
    }
    struct stat status {};
    if (descriptorNamed(*scenario) == 0 && ::fstat(STDIN_FILENO, &status) == 0 &&
        !S_ISREG(status.st_mode)) {
        return {*scenario, "", *scenario + ": not a regular file: standard input is read with -"};
    }
    return readScenarioFile(*scenario);
}

// Passes everything to the stream's own buffer and keeps the system's reason for the first write
// that failed, which the work after it would overwrite.
class KeptFailure : public std::streambuf {
  public:
    explicit KeptFailure(std::streambuf* target) : target_(target) {}
    bool failed() const { return failed_; }
    // ": REASON", or "" when the system gave none.
    std::string reason() const { return error_ ? std::string(": ") + std::strerror(error_) : ""; }
    bool brokenPipe() const { return error_ == EPIPE; }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        errno = 0;
        const int_type put = target_->sputc(traits_type::to_char_type(c));
        if (traits_type::eq_int_type(put, traits_type::eof())) keep();
        return put;
    }
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        errno = 0;
        const std::streamsize put = target_->sputn(text, size);
        if (put < size) keep();
        return put;
    }
    int sync() override {
        errno = 0;
        const int result = target_->pubsync();
        if (result != 0) keep();
        return result;
    }

  private:
    void keep() {
        if (failed_) return;
        failed_ = true;
        error_ = errno;
    }

    std::streambuf* target_;
    bool failed_ = false;
    int error_ = 0;
};

// 0, or 1 with a line on `err` when what went to standard output did not all arrive.
int lost(const KeptFailure& kept, const char* what, std::ostream& err) {
    if (!kept.failed()) return 0;
    err << "-: " << what << " cannot be written to standard output" << kept.reason() << "\n";
    return 1;
}

// Standard output on a terminal that can show bold.
bool showsBold(const std::ostream& out) {
    const char* term = std::getenv("TERM");
    return &out == &std::cout && ::isatty(STDOUT_FILENO) && term && std::string(term) != "dumb";
}

bool writeReport(const std::string& target, const nlohmann::json& report, std::ostream& out,
                 const KeptFailure& kept, std::ostream& err) {
    // Program arguments come from the command line and need not be UTF-8.
    const std::string text =
        report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (target == "-") {
        out << text << std::flush;
        // A reader that went away (`| head -1`) takes the report with it: not a success.
        return lost(kept, "the report", err) == 0;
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
    KeptFailure kept(out.rdbuf());
    std::ostream product(&kept);
    if (asJson) {
        product << explanationJson(explanation).dump(2) << "\n";
    } else {
        printExplanation(explanation, product);
    }
    product.flush();
    return lost(kept, "the explanation", err);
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
    if (line.report && (*line.report == "/dev/stdout" || descriptorNamed(*line.report) == 1 ||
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
    KeptFailure kept(out.rdbuf());
    std::ostream product(&kept);
    RunResult result;
    if (error.empty()) {
        result = runScenario(scenario, line.programArguments, source.name,
                             line.quiet ? nullptr : &product, showsBold(out));
        if (!result.error.empty()) error = source.name + ": " + result.error;
    }
    if (!error.empty()) {
        err << printable(error) << "\n";
        return 2;
    }
    if (line.report && !writeReport(*line.report, result.report, product, kept, err)) return 1;
    product.flush();
    // A reader that went away (`| head -1`) chose to read no more; any other loss is a failure.
    return kept.brokenPipe() ? 0 : lost(kept, "the timeline", err);
}

}  // namespace tarvello::simtool
