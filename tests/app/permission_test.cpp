#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../main/program_fixture.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/bundle_control.h"
#include "platform/sim/call_trace.h"
#include "platform/sim/defaults_control.h"
#include "platform/sim/process_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/world.h"
#include "watcher/watcher.h"

namespace tarvello {
namespace {

// The shell takes the first argument after the command as $0, here the bundle path, and the next
// as $1. The quotes keep a path with spaces in one piece, while the unquoted $1 disappears when it
// is empty instead of being passed on as an empty argument. Without the sleep, open could find the
// old instance still running and merely bring it forward.
const std::string kCommand = "sleep 1; /usr/bin/open \"$0\" --args $1";

class Permission : public ProgramTest {
  protected:
    // The arguments the running instance got, the program path first.
    static std::vector<std::string> instanceArguments() { return platform::processArguments(); }
};

TEST_F(Permission, AMissingPermissionIsAskedForWithThePromptAtStart) {
    const auto model = start();
    EXPECT_EQ(sim::promptsShown(), 1);
    EXPECT_FALSE(model->trusted());
    EXPECT_EQ(model->currentStatus(), AppStatus::permissionNeeded);
    EXPECT_FALSE(Watcher::shared().started);
}

TEST_F(Permission, AGrantedPermissionStartsTheWatcherAndNeverRelaunches) {
    sim::setTrusted(true);
    const auto model = start();
    EXPECT_TRUE(model->trusted());
    EXPECT_TRUE(Watcher::shared().started);
    EXPECT_EQ(sim::promptsShown(), 0);
    // Fifteen ticks pass, and none may relaunch, because the permission was there from the start.
    sim::runFor(30.0);
    EXPECT_TRUE(sim::launches().empty());
    EXPECT_EQ(applicationModel(), model);
}

TEST_F(Permission, EachTickFollowsTheDecisionTable) {
    struct Case {
        bool trustedBefore;
        bool grantedNow;
        int notifications;
        bool relaunches;
    };
    // A tick acts only on a change: missing to granted relaunches, granted to missing notifies,
    // and an unchanged permission does nothing.
    const std::vector<Case> cases = {
        {false, true, 0, true},
        {true, true, 0, false},
        {true, false, 1, false},
        {false, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.trustedBefore ? "trusted" : "untrusted") +
                     (c.grantedNow ? ", granted now" : ", missing now"));
        world_.restart();
        sim::setTrusted(c.trustedBefore);
        const auto model = start();
        Reread<bool> trusted(model, &Model::trusted);
        sim::setTrusted(c.grantedNow);
        // This reaches the first tick but not the second of sleep after it, so a relaunching case
        // is caught with no instance running.
        sim::runFor(2.0);

        EXPECT_EQ(trusted.notifications, c.notifications);
        // After a grant the old model still says false, since it is the next instance that starts
        // out trusted.
        EXPECT_EQ(model->trusted(), c.trustedBefore && c.grantedNow);
        EXPECT_EQ(sim::launches().size(), c.relaunches ? 1u : 0u);
        EXPECT_EQ(sim::instanceRunning(), !c.relaunches);
        // The watcher is neither stopped nor told when the permission goes.
        if (!c.relaunches) {
            EXPECT_EQ(Watcher::shared().started, c.trustedBefore);
        }
        endProgramInstance();
    }
}

TEST_F(Permission, TheFirstTickComesTwoSecondsAfterStartUpAndThenEveryTwo) {
    start();
    std::vector<double> ticks;
    for (int i = 0; i < 40; ++i) {
        const auto before = sim::callTrace().size();
        sim::runFor(0.25);
        for (auto n = before; n < sim::callTrace().size(); ++n) {
            if (sim::callTrace()[n] == "isProcessTrusted()") ticks.push_back(sim::now());
        }
    }
    EXPECT_EQ(ticks, (std::vector<double>{2.0, 4.0, 6.0, 8.0, 10.0}));
}

TEST_F(Permission, TheTickHoldsTheModelWeakly) {
    sim::setDefault("helpShown", {platform::DefaultsObjectKind::boolean, true});
    std::shared_ptr<Model> model = Model::create();
    const std::weak_ptr<Model> weak = model;
    model.reset();
    EXPECT_TRUE(weak.expired());
    sim::runFor(10.0);
    const std::vector<std::string> trace = sim::callTrace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "isProcessTrusted()"), 0);
}

TEST_F(Permission, RelaunchInvalidatesLaunchesTheShellThenTerminates) {
    for (bool justGranted : {true, false}) {
        SCOPED_TRACE(justGranted ? "after the grant" : "the restart button");
        world_.restart();
        sim::setBundlePath("/Applications/My Tools/Tarvello.app");
        const auto model = start();
        const auto before = static_cast<long>(sim::callTrace().size());
        model->relaunch(justGranted);

        const std::vector<std::string> trace = sim::callTrace();
        EXPECT_EQ(std::vector<std::string>(trace.begin() + before, trace.end()),
                  (std::vector<std::string>{"RepeatingTimer::invalidate()", "mainBundlePath()",
                                            "launchProcess(/bin/sh)", "terminateApplication()"}));
        ASSERT_EQ(sim::launches().size(), 1u);
        EXPECT_EQ(sim::launches()[0].executable, "/bin/sh");
        EXPECT_EQ(sim::launches()[0].arguments,
                  (std::vector<std::string>{"-c", kCommand, "/Applications/My Tools/Tarvello.app",
                                            justGranted ? "--just-granted" : ""}));
        EXPECT_EQ(sim::launches()[0].arguments[1].size(), 37u);
        endProgramInstance();
    }
}

TEST_F(Permission, AFailedLaunchStillTerminates) {
    sim::setLaunchFails(true);
    start()->relaunch(false);
    sim::runFor(5.0);
    EXPECT_FALSE(sim::instanceRunning());
    EXPECT_FALSE(applicationModel());
    // A failed attempt is listed too, so one entry does not mean that a shell ran.
    EXPECT_EQ(sim::launches().size(), 1u);
}

TEST_F(Permission, TheFirstGrantRestartsIntoATrustedInstanceThatShowsHelp) {
    start();
    EXPECT_EQ(sim::promptsShown(), 1);
    // The tick at 2.0 still finds the permission missing. The grant at 3.1 goes unnoticed until
    // the tick at 4.0, and the sleep puts the next instance at 5.0.
    sim::runFor(3.1);
    sim::setTrusted(true);
    sim::runUntil(4.0);
    EXPECT_FALSE(sim::instanceRunning());
    EXPECT_EQ(sim::launches().size(), 1u);

    sim::runUntil(5.0);
    const auto next = applicationModel();
    ASSERT_TRUE(next);
    EXPECT_EQ(instanceArguments(), (std::vector<std::string>{programPath(), "--just-granted"}));
    EXPECT_TRUE(next->justGranted());
    EXPECT_TRUE(next->trusted());
    EXPECT_EQ(next->currentStatus(), AppStatus::working);
    EXPECT_TRUE(Watcher::shared().started);
    // Help was already shown in the first run, and --just-granted brings it up once more. The
    // prompt count spans both instances and stays at 1, as the trusted one does not ask.
    EXPECT_EQ(helpWindowsOpen(), 1);
    EXPECT_EQ(sim::promptsShown(), 1);
}

TEST_F(Permission, WithdrawnThenGrantedAgainInOneRunRestartsAfterTheGrant) {
    sim::setTrusted(true);
    const auto model = start();
    sim::runUntil(3.0);
    sim::setTrusted(false);
    // This tick records the loss, so the one at 6.0 sees a change from missing to granted, just as
    // after a first grant, and relaunches. The watcher keeps running in between.
    sim::runUntil(4.0);
    EXPECT_FALSE(model->trusted());
    EXPECT_EQ(model->currentStatus(), AppStatus::permissionNeeded);
    EXPECT_TRUE(Watcher::shared().started);

    sim::setTrusted(true);
    sim::runUntil(6.0);
    EXPECT_FALSE(sim::instanceRunning());
    sim::runUntil(7.0);
    ASSERT_TRUE(applicationModel());
    EXPECT_TRUE(applicationModel()->justGranted());
}

TEST_F(Permission, TheRestartButtonStartsTheNextInstanceWithoutArguments) {
    for (bool granted : {true, false}) {
        SCOPED_TRACE(granted ? "granted" : "missing");
        world_.restart();
        sim::setTrusted(granted);
        start()->relaunch(false);
        sim::runFor(1.0);
        EXPECT_EQ(instanceArguments(), std::vector<std::string>{programPath()});
        EXPECT_FALSE(applicationModel()->justGranted());
        EXPECT_EQ(applicationModel()->trusted(), granted);
        // The prompt comes again while the permission is missing; help was shown already.
        EXPECT_EQ(sim::promptsShown(), granted ? 0 : 2);
        // A window that is still to open gets its turn first, otherwise a count of zero would
        // prove little.
        nextTurn();
        EXPECT_EQ(helpWindowsOpen(), 0);
        endProgramInstance();
    }
}

}  // namespace
}  // namespace tarvello
