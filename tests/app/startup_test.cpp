#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../main/program_fixture.h"
#include "platform/defaults.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/call_trace.h"
#include "platform/sim/defaults_control.h"
#include "platform/sim/process_control.h"
#include "platform/sim/world.h"
#include "watcher/watcher.h"

namespace tarvello {
namespace {

using platform::DefaultsObjectKind;

class StartUp : public ProgramTest {};

// The calls of `expected` appear in the trace in this order, other calls between them allowed.
::testing::AssertionResult appearInOrder(const std::vector<std::string>& expected) {
    const std::vector<std::string> trace = sim::callTrace();
    auto next = trace.begin();
    for (const auto& call : expected) {
        // The search resumes just past the last match, so a call that came only earlier counts as
        // missing, and one listed twice must occur twice.
        next = std::find(next, trace.end(), call);
        if (next == trace.end()) return ::testing::AssertionFailure() << call;
        ++next;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(StartUp, ConstructionRunsItsStepsInOrderAndShowsHelpAfterwards) {
    sim::setTrusted(true);
    start();
    EXPECT_TRUE(appearInOrder({
        "objectForKey(enabled)",
        "loginItemStatus()",
        "SerialQueue(Tarvello.ax)",
        "isProcessTrustedWithOptions(prompt)",
        "RepeatingTimer::schedule(3)",
        "boolForKey(helpShown)",
        "setBoolForKey(true, helpShown)",
        "mainQueueAsync()",
        "RepeatingTimer::schedule(2)",
    }));
    EXPECT_EQ(helpWindowsOpen(), 0);
    nextTurn();
    EXPECT_EQ(helpWindowsOpen(), 1);
    EXPECT_EQ(sim::defaultsWrites(),
              (std::vector<std::pair<std::string, bool>>{{"helpShown", true}}));
}

TEST_F(StartUp, HelpOpensOnTheFirstStartAndAfterAGrantOnly) {
    struct Case {
        const char* name;
        bool helpShownBefore;
        std::vector<std::string> arguments;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"first start", false, {}, true},
        {"ordinary start", true, {}, false},
        {"after the grant", true, {"--just-granted"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world_.restart();
        if (c.helpShownBefore) sim::setDefault("helpShown", {DefaultsObjectKind::boolean, true});
        start(c.arguments);
        nextTurn();
        EXPECT_EQ(helpWindowsOpen(), c.opens ? 1 : 0);
        EXPECT_TRUE(platform::boolForKey("helpShown"));
        // After the grant helpShown is already true, yet opening help writes it once more; an
        // ordinary start writes nothing.
        EXPECT_EQ(sim::defaultsWrites().size(), c.opens ? 1u : 0u);
        endProgramInstance();
    }
}

// The world is not restarted between the two starts, so the second instance finds the helpShown
// that the first one stored.
TEST_F(StartUp, TheNextOrdinaryStartOpensNoHelp) {
    start();
    nextTurn();
    endProgramInstance();
    start();
    nextTurn();
    EXPECT_EQ(helpWindowsOpen(), 0);
}

TEST_F(StartUp, ArgumentsCountOnlyWhenTheyMatchExactlyAnywhere) {
    struct Case {
        std::vector<std::string> arguments;
        bool justGranted;
        bool debug;
    };
    // A flag must equal a whole argument, case and spaces included. The last case but one is a
    // single argument holding both flags, and it sets neither.
    const std::vector<Case> cases = {
        {{"--just-granted", "--debug"}, true, true},
        {{"--debug", "--just-granted"}, true, true},
        {{"-psn_0_12345", "--just-granted"}, true, false},
        {{"-just-granted", "-debug"}, false, false},
        {{"--just-granted=1", "--debug=1"}, false, false},
        {{"--Just-Granted", "--DEBUG"}, false, false},
        {{"--just-granted ", " --debug"}, false, false},
        {{"--just-granted --debug"}, false, false},
        {{}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        world_.restart();
        EXPECT_EQ(start(c.arguments)->justGranted(), c.justGranted);
        EXPECT_EQ(debugOutput(), c.debug);
        endProgramInstance();
    }
}

TEST_F(StartUp, TheProgramPathCountsAsAnArgumentToo) {
    sim::setProcessArguments({"--just-granted"});
    EXPECT_TRUE(Model::create()->justGranted());
}

TEST_F(StartUp, WithoutThePermissionItPromptsAndLeavesTheWatcherIdle) {
    const auto model = start();
    EXPECT_EQ(sim::promptsShown(), 1);
    EXPECT_FALSE(Watcher::shared().started);
    EXPECT_EQ(model->currentStatus(), AppStatus::permissionNeeded);
    nextTurn();
    EXPECT_EQ(helpWindowsOpen(), 1);
}

// The permission decides whether the watcher starts, the stored setting only whether it is
// enabled. That is why setEnabled(true) is enough to get it working later.
TEST_F(StartUp, StoredOffStillStartsTheWatcherWithItsFlagOff) {
    sim::setTrusted(true);
    sim::setDefault("enabled", {DefaultsObjectKind::boolean, false});
    const auto model = start();
    EXPECT_TRUE(Watcher::shared().started);
    EXPECT_FALSE(Watcher::shared().enabled.load());
    EXPECT_EQ(model->currentStatus(), AppStatus::switchedOff);
    model->setEnabled(true);
    EXPECT_TRUE(Watcher::shared().enabled.load());
    EXPECT_EQ(model->currentStatus(), AppStatus::working);
}

}  // namespace
}  // namespace tarvello
