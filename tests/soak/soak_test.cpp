#include "soak.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tell/run_and_tell.h"
#include "words/numbers.h"

namespace tarvello {
namespace {

soak::Options options(std::uint64_t seed, int events) {
    soak::Options made;
    made.seed = seed;
    made.events = events;
    return made;
}

// A short run through every kind of event, with the invariants checked after every one; a run
// that never fixed a dialog or never relaunched would prove little.
class ShortSoak : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(ShortSoak, KeepsEveryInvariant) {
    const soak::Report report = soak::run(options(GetParam(), 1000));
    SCOPED_TRACE(soak::describe(report));
    EXPECT_EQ(report.violationCount, 0);
    EXPECT_GT(report.fixedEvents, 50);
    EXPECT_GT(report.instances, 1);
    for (const auto& [name, count] : report.eventCounts) EXPECT_GT(count, 0) << name;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShortSoak, ::testing::Values(1u, 2u, 3u));

TEST(Soak, TheSameSeedGivesTheSameRun) {
    EXPECT_EQ(soak::describe(soak::run(options(7, 300))),
              soak::describe(soak::run(options(7, 300))));
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A violation injected into the checks (the tenth write that takes is one) fails the run, which
// is written as a scenario; tarvello-sim replays it to the same desktop, so the same write
// comes at the same moment, and its timeline and --explain read it. A run without a violation
// leaves no file.
TEST(Soak, AFailingRunIsWrittenAsAScenarioThatReplaysTheViolation) {
    const auto folder = std::filesystem::temp_directory_path() / "tarvello-soak-replay";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto file = folder / "soak-5.json";

    soak::Options passing = options(5, 400);
    passing.scenario = file.string();
    ASSERT_EQ(soak::run(passing).violationCount, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    std::optional<sim::Write> flagged;
    double flaggedAt = 0.0;
    int taken = 0;
    soak::Options failing = passing;
    failing.extraCheck = [&](const sim::JournalEntry& entry) -> std::string {
        const auto& write = std::get<sim::Write>(entry.what);
        if (write.result != 0 || ++taken != 10) return "";
        flagged = write;
        flaggedAt = entry.time;
        return "the tenth write: " + write.element;
    };
    const soak::Report report = soak::run(failing);
    ASSERT_EQ(report.violationCount, 1);
    ASSERT_TRUE(flagged);
    ASSERT_TRUE(std::filesystem::exists(file));

    const simtool::ParsedScenario parsed = simtool::readScenario(contents(file));
    ASSERT_EQ(parsed.error, "");
    std::ostringstream timeline;
    const simtool::RunResult replay = simtool::runScenario(parsed, {}, "replay", &timeline);
    ASSERT_EQ(replay.error, "");
    const nlohmann::json& writes = replay.report["writes"];
    EXPECT_EQ(writes.size(), report.writes) << "every write of the soak, and no other";
    const nlohmann::json expected = {{"at", simtool::roundedTime(flaggedAt)},
                                     {"pid", flagged->pid},
                                     {"element", flagged->element},
                                     {"value", 1.0},
                                     {"result", 0}};
    std::vector<nlohmann::json> taking;
    for (const auto& write : writes) {
        if (write["result"] == 0) taking.push_back(write);
    }
    ASSERT_GE(taking.size(), 10u);
    EXPECT_EQ(taking[9], expected);
    EXPECT_NE(timeline.str().find("to the right edge: " + flagged->element), std::string::npos);
    std::filesystem::remove_all(folder);
}

// What cannot be honoured as given is refused, never read as something else: "-5" is no count
// of events, "1e6" is not one event, a negative seed is not a large one.
TEST(Soak, RefusesArgumentsItCannotHonour) {
    const std::vector<std::vector<std::string>> refused = {{"abc"},
                                                           {"-1"},
                                                           {"1", "abc"},
                                                           {"1", "-5"},
                                                           {"1", "1e6"},
                                                           {"1", "0"},
                                                           {"1", "1.5"},
                                                           {"1", "99999999999"},
                                                           {"18446744073709551616"},
                                                           {"1", "2", "3"},
                                                           {""}};
    for (const auto& arguments : refused) {
        soak::Options options;
        EXPECT_NE(soak::parseOptions(arguments, options), "")
            << ::testing::PrintToString(arguments);
    }
    soak::Options options;
    EXPECT_EQ(soak::parseOptions({"18446744073709551615", "007"}, options), "");
    EXPECT_EQ(options.seed, 18446744073709551615u);
    EXPECT_EQ(options.events, 7);
}

}  // namespace
}  // namespace tarvello
