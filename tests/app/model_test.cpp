/*
 * Checks the model against a simulated system: the values it starts with, what its setters pass on
 * to the watcher, the defaults and the login item, and the count it takes from the watcher.
 * Simulated state has to be in place before start(), since the starting values come from it. It
 * outlasts endProgramInstance(), which lets a test follow a setting from one run into the next.
 * Tests that loop over cases therefore restart the world before each case and end the instance
 * after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../main/program_fixture.h"
#include "platform/defaults.h"
#include "platform/login_item.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/defaults_control.h"
#include "platform/sim/login_item_control.h"
#include "platform/sim/workspace_control.h"
#include "platform/sim/world.h"
#include "watcher/watcher.h"

namespace tarvello {
namespace {

using platform::DefaultsObject;
using platform::DefaultsObjectKind;

class ModelState : public ProgramTest {};

TEST_F(ModelState, EnabledStartsFromABooleanDefaultOnly) {
    struct Case {
        const char* name;
        std::optional<DefaultsObject> stored;
        bool expected;
    };
    // A stored value that is not a boolean counts like an absent one, so the model starts switched
    // on; only a stored false starts it switched off.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, true},
        {"true", DefaultsObject{DefaultsObjectKind::boolean, true}, true},
        {"false", DefaultsObject{DefaultsObjectKind::boolean, false}, false},
        {"a string", DefaultsObject{DefaultsObjectKind::other}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world_.restart();
        if (c.stored) sim::setDefault("enabled", *c.stored);
        const auto model = start();
        EXPECT_EQ(model->enabled(), c.expected);
        EXPECT_EQ(Watcher::shared().enabled.load(), c.expected);
        // Starting must not write the fallback into the defaults: an absent key stays absent and
        // the string keeps its kind.
        EXPECT_EQ(platform::objectForKey("enabled").kind,
                  c.stored ? c.stored->kind : DefaultsObjectKind::absent);
        endProgramInstance();
    }
}

TEST_F(ModelState, SwitchingOffLastsAcrossARestart) {
    start()->setEnabled(false);
    EXPECT_FALSE(Watcher::shared().enabled.load());
    endProgramInstance();

    const auto model = start();
    EXPECT_FALSE(model->enabled());
    EXPECT_FALSE(Watcher::shared().enabled.load());
    // The world is not restarted between the runs, so this list covers both. The second start adds
    // nothing to it, neither another helpShown nor a rewrite of enabled.
    EXPECT_EQ(sim::defaultsWrites(),
              (std::vector<std::pair<std::string, bool>>{{"helpShown", true}, {"enabled", false}}));
}

TEST_F(ModelState, AssigningTheCurrentValueStillNotifiesAndWrites) {
    const auto model = start();
    // Changed behind the model's back: the model still holds true, so the assignment below changes
    // nothing in the model, yet has to bring the watcher back to true.
    Watcher::shared().enabled = false;
    Reread<bool> enabled(model, &Model::enabled);
    model->setEnabled(true);
    model->setLaunchAtLogin(false);
    nextTurn();
    // One notification comes from each setter, although only the first concerns the property being
    // reread.
    EXPECT_EQ(enabled.notifications, 2);
    EXPECT_EQ(sim::defaultsWrites().back(), (std::pair<std::string, bool>{"enabled", true}));
    EXPECT_TRUE(Watcher::shared().enabled.load());
    // The single call is the status read at start; switching off what is already off neither
    // registers nor unregisters.
    EXPECT_EQ(sim::loginItemCalls(), (std::vector<std::string>{"loginItemStatus"}));
}

TEST_F(ModelState, StatusNeedsThePermissionBeforeTheSwitch) {
    struct Case {
        bool trusted;
        bool enabled;
        AppStatus expected;
    };
    // With both the permission and the switch missing, the permission is reported.
    const std::vector<Case> cases = {
        {false, false, AppStatus::permissionNeeded},
        {false, true, AppStatus::permissionNeeded},
        {true, false, AppStatus::switchedOff},
        {true, true, AppStatus::working},
    };
    for (const auto& c : cases) {
        world_.restart();
        sim::setTrusted(c.trusted);
        sim::setDefault("enabled", {DefaultsObjectKind::boolean, c.enabled});
        EXPECT_EQ(start()->currentStatus(), c.expected) << c.trusted << c.enabled;
        endProgramInstance();
    }
}

TEST_F(ModelState, LaunchAtLoginStartsOnOnlyWhenTheItemIsEnabled) {
    for (int status : {platform::kLoginItemNotRegistered, platform::kLoginItemEnabled,
                       platform::kLoginItemRequiresApproval, platform::kLoginItemNotFound}) {
        world_.restart();
        sim::setLoginItemStatus(status);
        // An item that still waits for approval counts as off, just like one that is missing.
        EXPECT_EQ(start()->launchAtLogin(), status == platform::kLoginItemEnabled) << status;
        endProgramInstance();
    }
}

TEST_F(ModelState, ASuccessfulSwitchRegistersOnce) {
    const auto model = start();
    model->setLaunchAtLogin(true);
    nextTurn();
    model->setLaunchAtLogin(false);
    nextTurn();
    EXPECT_FALSE(model->launchAtLogin());
    // The status is read once, at start; a switch that succeeds is not followed by another read.
    EXPECT_EQ(
        sim::loginItemCalls(),
        (std::vector<std::string>{"loginItemStatus", "registerLoginItem", "unregisterLoginItem"}));
}

TEST_F(ModelState, AFailedRegisterFallsBackToTheSystemsStatusWithinTwoPasses) {
    // Unregistering takes back an item that waits for approval, and fails when nothing is
    // registered.
    for (int status : {platform::kLoginItemRequiresApproval, platform::kLoginItemNotRegistered}) {
        const bool unregisterFails = status == platform::kLoginItemNotRegistered;
        SCOPED_TRACE(unregisterFails ? "unregister fails too" : "unregister works");
        world_.restart();
        sim::setLoginItemStatus(status);
        sim::setRegisterFails(true);
        const auto model = start();
        Reread<bool> launchAtLogin(model, &Model::launchAtLogin);

        model->setLaunchAtLogin(true);
        // The requested value shows at once, before the failed registration takes it back.
        EXPECT_TRUE(model->launchAtLogin());
        sim::runFor(1.0);

        // A second refresh, after the failed unregister, finds the same value and stops there.
        EXPECT_FALSE(model->launchAtLogin());
        // True is the assignment and false the refresh after the failed register. Falling back to
        // false in turn asks for an unregister, the fourth call. If that fails too, a further
        // status read yields a third value, false again, and the calls end at five.
        std::vector<bool> seen{true, false};
        std::vector<std::string> calls{"loginItemStatus", "registerLoginItem", "loginItemStatus",
                                       "unregisterLoginItem"};
        if (unregisterFails) {
            seen.push_back(false);
            calls.push_back("loginItemStatus");
        }
        EXPECT_EQ(launchAtLogin.seen, seen);
        EXPECT_EQ(sim::loginItemCalls(), calls);
        endProgramInstance();
    }
}

TEST_F(ModelState, FixedCountCopiesTheWatchersTotal) {
    const auto model = start();
    EXPECT_EQ(model->fixedCount(), 0);
    Reread<std::int64_t> fixedCount(model, &Model::fixedCount);
    Watcher::shared().fixedCount = 3;
    Watcher::shared().onChange();
    // The same total announced twice gives 3 and 3, not 3 and 6: the model copies the total
    // instead of adding to it, and notifies even when it is unchanged.
    Watcher::shared().onChange();
    nextTurn();
    EXPECT_EQ(model->fixedCount(), 3);
    EXPECT_EQ(fixedCount.seen, (std::vector<std::int64_t>{3, 3}));
}

// A document window with a Save sheet in column view, scrolled to the left.
nlohmann::json saveSheet() {
    // "#bar" refers to the element whose id is "bar", the one the test looks up to move and read
    // the scroll position.
    return nlohmann::json::parse(R"({
        "role": "AXWindow", "subrole": "AXStandardWindow",
        "children": [{
            "role": "AXSheet", "identifier": "save-panel",
            "children": [{
                "role": "AXBrowser",
                "children": [{
                    "role": "AXScrollArea", "horizontalScrollBar": "#bar",
                    "children": [{"id": "bar", "role": "AXScrollBar",
                                  "orientation": "AXHorizontalOrientation", "value": 0.0}]
                }]
            }]
        }]
    })");
}

TEST_F(ModelState, TheCountFollowsTheWatcherAndStartsAtZeroInEachRun) {
    constexpr platform::Pid kTextEdit = 700;
    sim::setTrusted(true);
    // The .app path and the activation policy 0 make the application eligible for an unforced
    // attach.
    sim::setRunningApplications({{kTextEdit, "/Applications/TextEdit.app", 0, "TextEdit"}});
    sim::addApplication(kTextEdit);
    ASSERT_TRUE(sim::openWindow(kTextEdit, saveSheet()));
    const auto model = start();
    // The sheet was open before the start, so the checks come from attaching to the application.
    // The last is due after 1.3 seconds, within these two, and the five share one token, so the
    // count is 1.
    sim::runFor(2.0);
    EXPECT_EQ(model->fixedCount(), 1);

    // The user scrolls back; the next run fixes the sheet again and counts from zero.
    sim::setValue(sim::findElement(kTextEdit, "bar"), 0.0);
    model->relaunch(false);
    sim::runFor(1.0);
    // The relaunch puts a new model in place, so it has to be fetched again; the old pointer would
    // still show the earlier run's count.
    const auto next = applicationModel();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->fixedCount(), 0);
    sim::runFor(2.0);
    EXPECT_EQ(next->fixedCount(), 1);
    EXPECT_EQ(sim::numberValue(sim::findElement(kTextEdit, "bar")), 1.0);
}

TEST_F(ModelState, TheWatchersHandlerDoesNothingOnceTheModelIsGone) {
    start();
    // Copied while the instance lives: ending it resets the watcher, and shared() would then
    // create a new one with no handler set.
    const auto handler = Watcher::shared().onChange;
    endProgramInstance();
    ASSERT_TRUE(handler);
    handler();
    EXPECT_FALSE(applicationModel());
}

}  // namespace
}  // namespace tarvello
