#include "soak.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

// A few seeds, each a short run through every kind of event, with the invariants checked after
// every one; a run that never fixed a dialog or never relaunched would prove little.
TEST(Soak, ShortRunsKeepEveryInvariant) {
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        const soak::Report report = soak::run({seed, 1000});
        SCOPED_TRACE(soak::describe(report));
        EXPECT_EQ(report.violationCount, 0);
        EXPECT_GT(report.fixedEvents, 50);
        EXPECT_GT(report.instances, 1);
        for (const auto& [name, count] : report.eventCounts) EXPECT_GT(count, 0) << name;
    }
}

TEST(Soak, TheSameSeedGivesTheSameRun) {
    EXPECT_EQ(soak::describe(soak::run({7, 300})), soak::describe(soak::run({7, 300})));
}

}  // namespace
}  // namespace tarvello
