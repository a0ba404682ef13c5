#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch.h"
#include "platform/process.h"
#include "platform/sim/bundle_control.h"
#include "platform/sim/process_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/world.h"

namespace tarvello {
namespace {

const std::string kCommand = "sleep 1; /usr/bin/open \"$0\" --args $1";

// Stands in for the program: records each start and end with the virtual time.
class SimProcessLaunch : public ::testing::Test {
  protected:
    // Before the world, which ends an instance still running as it goes.
    std::vector<std::string> events;
    sim::World world_;

    void SetUp() override {
        sim::setInstanceHooks(
            [this](const std::vector<std::string>& arguments) {
                sim::beginInstance(sim::currentInstance() + 1);
                std::string line = "start@" + at();
                for (const auto& argument : arguments) line += " " + argument;
                events.push_back(line);
            },
            [this] {
                sim::dropInstanceTasks(sim::currentInstance());
                events.push_back("end@" + at());
            });
    }

    static std::string at() { return std::to_string(static_cast<int>(sim::now() * 1000 + 0.5)); }
    void relaunchAt(double time, const std::string& argument) {
        sim::submit(sim::kMainQueue, time, [argument] {
            platform::launchProcess("/bin/sh", {"-c", kCommand, sim::bundlePath(), argument});
            platform::terminateApplication();
        });
    }
};

TEST_F(SimProcessLaunch, RelaunchStartsTheNextInstanceOneSecondAfterTheOldOneEnds) {
    sim::openApplication(sim::kDefaultBundlePath, {});
    relaunchAt(0.5, "--just-granted --debug");
    sim::runFor(3.0);
    EXPECT_EQ(events, (std::vector<std::string>{"start@0", "end@500",
                                                "start@1500 --just-granted --debug"}));
    EXPECT_TRUE(sim::instanceRunning());
    ASSERT_EQ(sim::launches().size(), 1u);
    EXPECT_EQ(sim::launches()[0].executable, "/bin/sh");
}

TEST_F(SimProcessLaunch, AnEmptyArgumentGivesNoArguments) {
    sim::openApplication(sim::kDefaultBundlePath, {});
    relaunchAt(0.0, "");
    sim::runFor(2.0);
    EXPECT_EQ(events, (std::vector<std::string>{"start@0", "end@0", "start@1000"}));
}

TEST_F(SimProcessLaunch, OnlyTheRelaunchOfThisBundleStartsAnInstance) {
    struct Case {
        std::string executable;
        std::vector<std::string> arguments;
    };
    const std::vector<Case> cases = {
        {"/bin/bash", {"-c", kCommand, sim::kDefaultBundlePath, ""}},
        {"/bin/sh", {"-c", kCommand + " ", sim::kDefaultBundlePath, ""}},
        {"/bin/sh", {"-c", kCommand, "/Applications/Other.app", ""}},
        {"/bin/sh", {"-c", kCommand, sim::kDefaultBundlePath}},
    };
    for (const auto& c : cases) EXPECT_TRUE(platform::launchProcess(c.executable, c.arguments));
    sim::runFor(5.0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(sim::launches().size(), cases.size());
}

TEST_F(SimProcessLaunch, AFailedLaunchIsRecordedAndStartsNothing) {
    sim::setLaunchFails(true);
    EXPECT_FALSE(platform::launchProcess("/bin/sh", {"-c", kCommand, sim::kDefaultBundlePath, ""}));
    sim::runFor(5.0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(sim::launches().size(), 1u);
}

TEST_F(SimProcessLaunch, OpeningARunningProgramStartsNoSecondInstance) {
    sim::openApplication(sim::kDefaultBundlePath, {});
    platform::launchProcess("/bin/sh", {"-c", kCommand, sim::kDefaultBundlePath, "--debug"});
    sim::runFor(2.0);
    EXPECT_EQ(events, (std::vector<std::string>{"start@0"}));
}

TEST_F(SimProcessLaunch, TerminateEndsTheInstanceAfterTheCurrentTaskAndDropsItsWork) {
    std::vector<std::string> ran;
    sim::openApplication(sim::kDefaultBundlePath, {});
    platform::mainQueueAsync([&] {
        platform::terminateApplication();
        platform::terminateApplication();
        ran.push_back("rest of the task");
        platform::mainQueueAsync([&] { ran.push_back("queued after terminate"); });
    });
    platform::mainQueueAsync([&] { ran.push_back("queued before"); });
    auto timer = platform::RepeatingTimer::schedule(1.0, [&] { ran.push_back("tick"); });
    sim::submitDesktop(2.0, [&] { ran.push_back("world"); });
    sim::runFor(3.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"rest of the task", "world"}));
    EXPECT_EQ(events, (std::vector<std::string>{"start@0", "end@0"}));
    EXPECT_FALSE(sim::instanceRunning());
}

TEST_F(SimProcessLaunch, TerminateOutsideAnyTaskTakesEffectBeforeTheNextOne) {
    bool ran = false;
    sim::openApplication(sim::kDefaultBundlePath, {});
    platform::mainQueueAsync([&] { ran = true; });
    platform::terminateApplication();
    EXPECT_TRUE(sim::instanceRunning());
    sim::runFor(1.0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(events, (std::vector<std::string>{"start@0", "end@0"}));
}

TEST_F(SimProcessLaunch, ProcessWideObjectsEndWithTheirInstanceTheLastRegisteredFirst) {
    sim::openApplication(sim::kDefaultBundlePath, {});
    platform::atProcessEnd([this] { events.push_back("first object ends"); });
    platform::atProcessEnd([this] { events.push_back("second object ends"); });
    sim::killInstance();
    sim::openApplication(sim::kDefaultBundlePath, {});
    sim::killInstance();
    EXPECT_EQ(events, (std::vector<std::string>{"start@0", "end@0", "second object ends",
                                                "first object ends", "start@0", "end@0"}));
}

TEST(SimProcessEnd, WhatRegistersOutsideAnInstanceEndsOnRequestOrWithTheWorld) {
    std::vector<std::string> ended;
    {
        const sim::World world;
        platform::atProcessEnd([&ended] { ended.push_back("asked"); });
        sim::endProcess();
        sim::endProcess();
        platform::atProcessEnd([&ended] { ended.push_back("with the world"); });
        sim::setInstanceHooks([](const std::vector<std::string>&) {},
                              [&ended] { ended.push_back("instance killed"); });
        sim::openApplication(sim::kDefaultBundlePath, {});
        platform::atProcessEnd([&ended] { ended.push_back("instance's object"); });
        EXPECT_EQ(ended, std::vector<std::string>{"asked"});
    }
    EXPECT_EQ(ended, (std::vector<std::string>{"asked", "instance killed", "instance's object",
                                               "with the world"}));
}

}  // namespace
}  // namespace tarvello
