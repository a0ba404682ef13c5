// tarvello-sim's command line: options, program arguments after --, the report's destinations
// and usage errors.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "command_line.h"

namespace tarvello::simtool {
namespace {

struct Output {
    int status = 0;
    std::string out;
    std::string err;
};

Output simulate(const std::vector<std::string>& arguments, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = simulatorMain(arguments, in, out, err);
    return {status, out.str(), err.str()};
}

const std::string kPreview =
    R"({"permission": true, "apps": [{"pid": 812, "name": "Preview"}], "until": 1})";

TEST(CommandLine, UsageErrorsExitWithStatusTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"a.json", "b.json"}, "more than one scenario: a.json and b.json"},
        {{"--report"}, "--report needs a file name or -"},
        {{"--report", "a.json", "--report", "b.json"}, "--report given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Output output = simulate(c.arguments);
        EXPECT_EQ(output.status, 2);
        EXPECT_TRUE(output.err.starts_with("tarvello-sim: " + c.message + "\nusage: "))
            << output.err;
        EXPECT_EQ(output.out, "");
    }
}

TEST(CommandLine, ArgumentsAfterTheDoubleHyphenGoToTheFirstInstance) {
    const ParsedCommandLine parsed =
        parseCommandLine({"--quiet", "s.json", "--", "--debug", "--report"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.commandLine.scenario, "s.json");
    EXPECT_TRUE(parsed.commandLine.quiet);
    EXPECT_FALSE(parsed.commandLine.report);
    EXPECT_EQ(parsed.commandLine.programArguments,
              (std::vector<std::string>{"--debug", "--report"}));

    const Output output = simulate({"-", "--", "--debug"}, kPreview);
    EXPECT_EQ(output.status, 0);
    EXPECT_NE(output.out.find("    0.000  Tarvello starts (instance 1) with --debug\n"),
              std::string::npos);
    EXPECT_NE(output.out.find("    0.000  Tarvello prints: attach Preview (812): true\n"),
              std::string::npos)
        << output.out;
}

// Program arguments need not be UTF-8; the report shows what it cannot encode as U+FFFD.
TEST(CommandLine, ArgumentsThatAreNotUtf8StillGiveAReport) {
    const Output output = simulate({"--quiet", "--report", "-", "-", "--", "caf\xe9"}, kPreview);
    EXPECT_EQ(output.status, 0);
    const auto report = nlohmann::json::parse(output.out);
    EXPECT_EQ(report["instances"][0]["arguments"], nlohmann::json::array({"caf\uFFFD"}));
}

TEST(CommandLine, AQuietRunWritesOnlyTheReport) {
    const Output output = simulate({"--quiet", "--report", "-", "-"}, kPreview);
    EXPECT_EQ(output.status, 0);
    const auto report = nlohmann::json::parse(output.out);
    EXPECT_EQ(report["observed"], nlohmann::json::array({812}));
    EXPECT_EQ(output.out, report.dump(2) + "\n");
}

TEST(CommandLine, TheReportGoesToTheNamedFile) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("tarvello-sim-report-" + std::to_string(::getpid()) + ".json");
    std::filesystem::remove(file);
    const Output output = simulate({"--report", file.string(), "-"}, kPreview);
    EXPECT_EQ(output.status, 0);
    std::ifstream written(file);
    EXPECT_EQ(nlohmann::json::parse(written)["instances"].size(), 1u);
    EXPECT_NE(output.out.find("end of the run"), std::string::npos);
    std::filesystem::remove(file);

    // A report that cannot be written is found before the run.
    const std::string directory = std::filesystem::temp_directory_path().string();
    const std::vector<std::pair<std::string, std::string>> unwritable = {
        {"/no/such/dir/report.json", "No such file or directory"},
        {directory, "Is a directory"},
    };
    for (const auto& [target, why] : unwritable) {
        const Output refused = simulate({"--report", target, "-"}, kPreview);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, target + ": cannot be written: " + why + "\n");
        EXPECT_EQ(refused.out, "") << "nothing may run";
    }
}

TEST(CommandLine, WithoutAScenarioItPlaysTheTour) {
    const Output output = simulate({});
    EXPECT_EQ(output.status, 0);
    EXPECT_TRUE(output.out.starts_with("Tarvello on the simulated desktop: tour.json"));
    for (const char* line : {
             "    0.000  the system shows its accessibility permission prompt\n",
             "    0.000  the help window opens:\n",
             "    7.000  Tarvello starts (instance 2) with --just-granted\n",
             "   12.050  Tarvello scrolls a dialog of TextEdit (431) to the right edge: "
             "textedit-save-bar 0 → 1\n",
         }) {
        EXPECT_NE(output.out.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace tarvello::simtool
