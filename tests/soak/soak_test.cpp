#include "soak.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarvello
