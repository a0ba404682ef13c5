#include "soak.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvello {
namespace {

// A short run through every kind of event, with the invariants checked after every one; a run
// that never fixed a dialog or never relaunched would prove little.
class ShortSoak : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(ShortSoak, KeepsEveryInvariant) {
    const soak::Report report = soak::run({GetParam(), 1000});
    SCOPED_TRACE(soak::describe(report));
    EXPECT_EQ(report.violationCount, 0);
    EXPECT_GT(report.fixedEvents, 50);
    EXPECT_GT(report.instances, 1);
    for (const auto& [name, count] : report.eventCounts) EXPECT_GT(count, 0) << name;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShortSoak, ::testing::Values(1u, 2u, 3u));

TEST(Soak, TheSameSeedGivesTheSameRun) {
    EXPECT_EQ(soak::describe(soak::run({7, 300})), soak::describe(soak::run({7, 300})));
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
