#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/workspace_control.h"
#include "platform/sim/world.h"
#include "platform/workspace.h"

namespace tarvello {
namespace {

using platform::RunningApplication;
using platform::WorkspaceNotification;

const RunningApplication kPreview{812, "/System/Applications/Preview.app", 0, "Preview"};
const RunningApplication kAgent{90, std::nullopt, 2, std::nullopt};

std::vector<platform::Pid> runningPids() {
    std::vector<platform::Pid> pids;
    for (const auto& app : platform::runningApplications()) pids.push_back(app.processIdentifier);
    return pids;
}

class SimWorkspace : public ::testing::Test {
  protected:
    sim::World world_;

    // Records what each handler receives: the pid, or -1 for no application.
    platform::WorkspaceObserver record(WorkspaceNotification name, const std::string& tag) {
        return platform::addWorkspaceObserver(name, [this, tag](const auto& application) {
            EXPECT_EQ(sim::currentQueueLabel(), "main");
            received.push_back(tag + ":" +
                               std::to_string(application ? application->processIdentifier : -1));
        });
    }
    std::vector<std::string> received;
};

TEST_F(SimWorkspace, ReportsTheApplicationsInTheirOrderWithRepeatsAndMissingFields) {
    sim::setRunningApplications({kPreview, kAgent, kPreview});
    const auto apps = platform::runningApplications();
    ASSERT_EQ(runningPids(), (std::vector<platform::Pid>{812, 90, 812}));
    EXPECT_EQ(apps[0].bundleURLPath, "/System/Applications/Preview.app");
    EXPECT_EQ(apps[0].localizedName, "Preview");
    EXPECT_FALSE(apps[1].bundleURLPath);
    EXPECT_FALSE(apps[1].localizedName);
    EXPECT_EQ(apps[1].activationPolicy, 2);
}

TEST_F(SimWorkspace, LaunchQuitAndActivateChangeTheListAndNotifyOnTheMainQueue) {
    auto launch = record(WorkspaceNotification::didLaunchApplication, "launch");
    auto quit = record(WorkspaceNotification::didTerminateApplication, "quit");
    auto activate = record(WorkspaceNotification::didActivateApplication, "activate");
    sim::setRunningApplications({kAgent});

    sim::launchApplication(kPreview);
    sim::activateRunningApplication(812);
    EXPECT_TRUE(received.empty()) << "notifications arrive in a later main-queue task";
    EXPECT_EQ(runningPids(), (std::vector<platform::Pid>{90, 812}));

    sim::quitApplication(812);
    sim::quitApplication(777);
    sim::activateRunningApplication(777);
    EXPECT_EQ(runningPids(), (std::vector<platform::Pid>{90}));
    sim::runUntilIdle();
    EXPECT_EQ(received, (std::vector<std::string>{"launch:812", "activate:812", "quit:812"}));
}

TEST_F(SimWorkspace, AnApplicationThatVanishesSendsNothing) {
    auto quit = record(WorkspaceNotification::didTerminateApplication, "quit");
    sim::setRunningApplications({kPreview, kAgent, kPreview});
    sim::vanishApplication(812);
    sim::runUntilIdle();
    EXPECT_EQ(runningPids(), (std::vector<platform::Pid>{90}));
    EXPECT_TRUE(received.empty());
}

// Every record of one process has its launch date; no two processes share one, not even two
// started on one pid in the same instant.
TEST_F(SimWorkspace, LaunchDatesTellProcessesApart) {
    std::vector<RunningApplication> told;
    auto observer = platform::addWorkspaceObserver(
        WorkspaceNotification::didLaunchApplication,
        [&told](const auto& application) { told.push_back(*application); });
    sim::setRunningApplications({kPreview, kAgent, kPreview});
    const auto atStart = platform::runningApplications();
    ASSERT_TRUE(atStart[0].launchDate);
    EXPECT_EQ(atStart[2].launchDate, atStart[0].launchDate) << "a repeat is the same process";
    EXPECT_NE(atStart[1].launchDate, atStart[0].launchDate);

    sim::vanishApplication(812);
    const RunningApplication again = sim::launchApplication(kPreview);
    sim::runUntilIdle();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].launchDate, again.launchDate);
    EXPECT_EQ(platform::runningApplications().back().launchDate, again.launchDate);
    EXPECT_NE(again.launchDate, atStart[0].launchDate);

    RunningApplication dated = kPreview;
    dated.processIdentifier = 813;
    dated.launchDate = 42.0;
    EXPECT_EQ(sim::launchApplication(dated).launchDate, 42.0);
}

// A launch told later comes at its time, and not at all for an application gone by then.
TEST_F(SimWorkspace, ALaunchToldLaterIsToldOnlyWhileTheAppRuns) {
    auto launch = record(WorkspaceNotification::didLaunchApplication, "launch");
    auto quit = record(WorkspaceNotification::didTerminateApplication, "quit");
    sim::launchApplication(kPreview, 2.0);
    sim::launchApplication(kAgent, 2.0);
    sim::runUntil(1.0);
    sim::quitApplication(90);
    sim::runUntil(1.9);
    EXPECT_EQ(received, (std::vector<std::string>{"quit:90"}));
    sim::runUntil(2.0);
    EXPECT_EQ(received, (std::vector<std::string>{"quit:90", "launch:812"}));
    sim::runUntilIdle();
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(SimWorkspace, UserInfoWithoutARunningApplicationArrivesAsNothing) {
    auto launch = record(WorkspaceNotification::didLaunchApplication, "launch");
    for (auto userInfo : {sim::UserInfo::none, sim::UserInfo::noApplicationEntry,
                          sim::UserInfo::entryOfOtherType, sim::UserInfo::application}) {
        sim::postWorkspaceNotification(WorkspaceNotification::didLaunchApplication, kPreview,
                                       userInfo);
    }
    sim::runUntilIdle();
    EXPECT_EQ(received,
              (std::vector<std::string>{"launch:-1", "launch:-1", "launch:-1", "launch:812"}));
}

TEST_F(SimWorkspace, ARemovedObserverHearsNothingMoreEvenOfWhatWasAlreadyPosted) {
    auto kept = record(WorkspaceNotification::didLaunchApplication, "kept");
    std::optional<platform::WorkspaceObserver> removed =
        record(WorkspaceNotification::didLaunchApplication, "removed");
    EXPECT_EQ(sim::workspaceObserverCount(), 2u);

    sim::launchApplication(kPreview);
    removed.reset();
    sim::runUntilIdle();
    EXPECT_EQ(received, (std::vector<std::string>{"kept:812"}));
    EXPECT_EQ(sim::workspaceObserverCount(), 1u);
}

}  // namespace
}  // namespace tarvello
