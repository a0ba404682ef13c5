#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/sim/process_control.h"
#include "platform/sim/world.h"

namespace tarvello {
namespace {

class SimProcess : public ::testing::Test {
  protected:
    sim::World world_;
};

TEST_F(SimProcess, StartsAsTheInstalledProgramAndTakesOtherSettings) {
    EXPECT_EQ(platform::processArguments(),
              std::vector<std::string>{"/Applications/Tarvello.app/Contents/MacOS/Tarvello"});
    EXPECT_GT(platform::currentPid(), 0);
    sim::setProcessArguments({"/tmp/Tarvello", "--debug"});
    sim::setCurrentPid(31);
    EXPECT_EQ(platform::processArguments(), (std::vector<std::string>{"/tmp/Tarvello", "--debug"}));
    EXPECT_EQ(platform::currentPid(), 31);
}

TEST_F(SimProcess, OnlyFlushedOutputCountsAsPushedOut) {
    platform::writeStandardOutput("first\n");
    platform::flushStandardOutput();
    platform::writeStandardOutput("second\n");
    EXPECT_EQ(sim::standardOutput(), "first\nsecond\n");
    EXPECT_EQ(sim::flushedStandardOutput(), "first\n");
}

}  // namespace
}  // namespace tarvello
