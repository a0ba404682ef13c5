#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "contract_support.h"
#include "platform/dispatch.h"
#include "platform/process.h"
#include "platform/workspace.h"

namespace tarvello::contract {
namespace {

using platform::Pid;
using platform::RunningApplication;
using platform::WorkspaceNotification;

// The notifications an observer got, and whether any came off the main queue. Every one is kept:
// the helper's launch can be delivered while launchHelper() still runs the run loop, before
// its pid is known.
struct Received {
    std::vector<RunningApplication> applications;
    bool offMain = false;

    std::vector<RunningApplication> about(Pid pid) const {
        std::vector<RunningApplication> found;
        for (const RunningApplication& application : applications) {
            if (application.processIdentifier == pid) found.push_back(application);
        }
        return found;
    }
};

platform::WorkspaceObserver observe(WorkspaceNotification name, Received& received) {
    return platform::addWorkspaceObserver(name, [&received](const auto& application) {
        received.offMain = received.offMain || !platform::onMainQueue();
        if (application) received.applications.push_back(*application);
    });
}

std::optional<RunningApplication> listed(Pid pid) {
    for (const RunningApplication& application : platform::runningApplications()) {
        if (application.processIdentifier == pid) return application;
    }
    return std::nullopt;
}

// Time for a notification that should not come to show up anyway.
constexpr double kQuietSpell = 1.0;
constexpr double kTimeout = 15.0;

using Workspace = ContractTest;

TEST_F(Workspace, RunningApplicationsListThisProcess) {
    EXPECT_TRUE(listed(platform::currentPid()));
}

TEST_F(Workspace, AHelperLaunchesAndQuitsWithOneNotificationEachOnTheMainQueue) {
    Received launched;
    Received terminated;
    // Registered in a helper function: the observers must outlive the call that made them.
    const auto launchObserver = observe(WorkspaceNotification::didLaunchApplication, launched);
    const auto quitObserver = observe(WorkspaceNotification::didTerminateApplication, terminated);

    const Helper helper = launchHelper();
    ASSERT_NE(helper.pid, 0);
    const Pid pid = helper.pid;
    ASSERT_TRUE(runMainUntil([&] { return !launched.about(pid).empty(); }, kTimeout))
        << "no launch notification for the helper";
    const std::optional<RunningApplication> entry = listed(pid);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->bundleURLPath, helper.bundlePath);
    EXPECT_EQ(entry->localizedName, helper.name);
    EXPECT_EQ(entry->activationPolicy, 0);
    EXPECT_EQ(launched.about(pid)[0].bundleURLPath, helper.bundlePath);
    // Launch Services started it, so the workspace knows when, the same in every record.
    ASSERT_TRUE(entry->launchDate);
    EXPECT_EQ(launched.about(pid)[0].launchDate, entry->launchDate);

    quitHelper(helper);
    ASSERT_TRUE(runMainUntil([&] { return !terminated.about(pid).empty(); }, kTimeout))
        << "no termination notification for the helper";
    runMainFor(kQuietSpell);
    EXPECT_EQ(launched.about(pid).size(), 1u);
    EXPECT_EQ(terminated.about(pid).size(), 1u);
    EXPECT_FALSE(launched.offMain || terminated.offMain);
    EXPECT_FALSE(listed(pid));
}

TEST_F(Workspace, ActivatingTheHelperNotifiesItsActivation) {
    Received activated;
    const auto observer = observe(WorkspaceNotification::didActivateApplication, activated);
    const Helper helper = launchHelper();
    ASSERT_NE(helper.pid, 0);
    activateHelper(helper);
    ASSERT_TRUE(runMainUntil([&] { return !activated.about(helper.pid).empty(); }, kTimeout));
    EXPECT_FALSE(activated.offMain);
    const std::optional<RunningApplication> entry = listed(helper.pid);
    ASSERT_TRUE(entry);
    EXPECT_EQ(activated.about(helper.pid)[0].launchDate, entry->launchDate);
    quitHelper(helper);
}

// What tells a process from a later one on the same pid.
TEST_F(Workspace, EachLaunchOfTheHelperHasALaunchDateOfItsOwn) {
    std::optional<double> dates[2];
    for (auto& date : dates) {
        const Helper helper = launchHelper();
        ASSERT_NE(helper.pid, 0);
        const std::optional<RunningApplication> entry = listed(helper.pid);
        ASSERT_TRUE(entry);
        date = entry->launchDate;
        quitHelper(helper);
    }
    ASSERT_TRUE(dates[0] && dates[1]);
    EXPECT_NE(*dates[0], *dates[1]);
}

TEST_F(Workspace, ADestroyedObserverHearsNothingMore) {
    Received launched;
    std::optional<platform::WorkspaceObserver> observer(
        observe(WorkspaceNotification::didLaunchApplication, launched));
    // Moving the registration keeps it: only the last holder's end removes it.
    std::optional<platform::WorkspaceObserver> moved(std::move(*observer));
    observer.reset();
    const Helper first = launchHelper();
    ASSERT_NE(first.pid, 0);
    ASSERT_TRUE(runMainUntil([&] { return !launched.about(first.pid).empty(); }, kTimeout));
    quitHelper(first);

    moved.reset();
    const Helper second = launchHelper();
    ASSERT_NE(second.pid, 0);
    runMainFor(kQuietSpell);
    EXPECT_TRUE(launched.about(second.pid).empty());
    quitHelper(second);
}

}  // namespace
}  // namespace tarvello::contract
