/*
 * Runs the shared Watcher against a simulated desktop and checks what it asked of applications,
 * what it wrote to scroll bars, whom it observes and what it leaves behind. A test arranges
 * applications, starts the watcher or calls attach directly, moves simulated time on with
 * sim::runUntil and then reads the journal of requests and writes. Nothing is delivered until time
 * is run, so errors set right after an event still apply to it. Refusals kept in setups_ have to
 * be in place before the application starts. The fixture ends the simulated process after each
 * test and compares handle counts with those taken before it.
 */
#include "watcher/watcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sim/accessibility_control.h"
#include "platform/sim/activity_control.h"
#include "platform/sim/applications_control.h"
#include "platform/sim/process_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/workspace_control.h"
#include "platform/sim/world.h"

namespace tarvello {
namespace {

using nlohmann::json;
using platform::Pid;
using platform::RunningApplication;

constexpr Pid kPreview = 812;
constexpr Pid kTextEdit = 813;
// Seconds from an event to each of its checks. The first test compares this list with the
// watcher's own delays, and the times expected further down (10.05, 11.3, 12.3 and so on) are
// worked out from it by hand.
const std::vector<double> kDelays{0.05, 0.2, 0.45, 0.8, 1.3};

// The 0 is the activation policy of a regular application. The launch date stays at its default,
// so a test that depends on dates sets them itself.
RunningApplication app(Pid pid, const std::string& name = "Preview") {
    return {pid, "/System/Applications/" + name + ".app", 0, name};
}

// A Save sheet in column view whose horizontal scroll bar, named `bar`, sits at `value`.
json saveSheet(const std::string& bar, double value = 0.0) {
    // sim::findElement looks the bar up by this id. Tests that open a further sheet give it
    // another id, so that bar() still means the first one. A bar at 0 is waiting to be fixed; a
    // fix leaves it at 1.
    const json scrollBar{{"id", bar},
                         {"role", "AXScrollBar"},
                         {"orientation", "AXHorizontalOrientation"},
                         {"value", value}};
    // json::array spells out that this is a list. With a single element in bare braces,
    // nlohmann::json may copy the object instead of wrapping it.
    const json scrollArea{{"role", "AXScrollArea"}, {"children", json::array({scrollBar})}};
    const json browser{{"role", "AXBrowser"}, {"children", json::array({scrollArea})}};
    return {
        {"role", "AXSheet"}, {"identifier", "save-panel"}, {"children", json::array({browser})}};
}

json documentWindow(const json& children = json::array()) {
    return {{"role", "AXWindow"}, {"subrole", "AXStandardWindow"}, {"children", children}};
}

json withWindows(const json& windows = json::array()) {
    return {{"windows", windows}};
}

// An empty attribute matches every request of that operation. Without a mark the whole journal is
// counted, so a loop that reuses a pid has to pass a mark or restart the world first.
long countRequests(const std::string& operation, Pid pid, const std::string& attribute = "",
                   const sim::JournalMark& since = {}) {
    const auto& log = sim::requests(since);
    return std::count_if(log.begin(), log.end(), [&](const sim::Request& request) {
        return request.operation == operation && request.pid == pid &&
               (attribute.empty() || request.attribute == attribute);
    });
}

// Failed writes are listed as well as successful ones. Tests rely on that to see when checks ran
// even though nothing was fixed.
std::vector<double> writeTimes(Pid pid, const sim::JournalMark& since = {}) {
    std::vector<double> times;
    for (const sim::JournalEntry& entry : sim::journalEntriesOf<sim::Write>(since)) {
        if (std::get<sim::Write>(entry.what).pid == pid) times.push_back(entry.time);
    }
    return times;
}

// For a start of 10 this gives 10.05, 10.2, 10.45, 10.8 and 11.3. Each time is one addition to the
// start, not a running sum, because the vectors are compared exactly.
std::vector<double> afterEach(double start) {
    std::vector<double> times;
    for (double delay : kDelays) times.push_back(start + delay);
    return times;
}

// Shared ground for all tests here. GoogleTest builds a new fixture for each test, so setups_
// starts empty; world_ is declared first and therefore exists before SetUp counts the handles and
// outlives the other members.
class WatcherTest : public ::testing::Test {
  protected:
    sim::World world_;

    void SetUp() override { handlesBefore = sim::liveHandles().total(); }
    void TearDown() override {
        // The process has to end before the counting: observers and run loop sources that the
        // watcher still holds at the end of a test would otherwise look like leaks.
        sim::endProcess();
        EXPECT_EQ(sim::liveHandles().total(), handlesBefore);
        EXPECT_EQ(sim::sourcesOnMainRunLoop(), 0);
    }

    // Asked for at each use, so that helpers hold no reference across sim::endProcess or
    // world_.restart(), after which start() does its work anew.
    static Watcher& watcher() { return Watcher::shared(); }
    static bool observed(Pid pid) { return watcher().observers.contains(pid); }

    // The application answers accessibility requests with the tree; the workspace knows
    // nothing of it yet.
    static sim::NodePtr running(const RunningApplication& application,
                                const json& tree = withWindows()) {
        // The caller still has to make the application known, through sim::setRunningApplications,
        // a posted notification or a direct call to attach.
        const auto loaded = sim::loadApplication(application.processIdentifier, tree);
        // ASSERT macros return without a value, so a helper that returns something has to use
        // EXPECT; the test goes on after a failure here.
        EXPECT_TRUE(loaded) << loaded.error;
        return loaded.element;
    }
    // The application as it launches: the tree, and what was given for its pid before.
    sim::DesktopApplication desktopApp(const RunningApplication& application, const json& tree) {
        // A copy, so the stored setup keeps just what the test prepared and can serve another
        // launch. operator[] yields a default setup for a pid nobody prepared.
        sim::DesktopApplication setup = setups_[application.processIdentifier];
        setup.record = application;
        setup.accessibility = tree;
        return setup;
    }
    // The application starts: it answers with the tree, and the workspace announces it.
    void launch(const RunningApplication& application, const json& tree = withWindows()) {
        const auto loaded = sim::startApplication(desktopApp(application, tree));
        EXPECT_TRUE(loaded) << loaded.error;
    }
    void startWith(const std::vector<RunningApplication>& applications) {
        for (const auto& application : applications) {
            // Arrival::running puts the application in place before start(), so the watcher finds
            // it by itself instead of being told of a launch.
            const auto loaded = sim::startApplication(desktopApp(application, withWindows()),
                                                      sim::Arrival::running);
            EXPECT_TRUE(loaded) << loaded.error;
        }
        watcher().start();
    }
    // Preview, observed since start at 0 s, opens a Save sheet at `time`; the sheet.
    sim::NodePtr sheetOpensAt(double time) {
        // Tests pass 5 or 10 s: by then the checks that follow the attach at 0 s are over (the
        // last is at 1.3 s), so later writes come from the sheet's own event. The event is still
        // undelivered on return.
        startWith({app(kPreview)});
        sim::runUntil(time);
        const auto sheet = sim::openWindow(kPreview, saveSheet("bar"));
        EXPECT_TRUE(sheet) << sheet.error;
        return sheet.element;
    }
    static sim::NodePtr bar() { return sim::findElement(kPreview, "bar"); }
    // For an application not launched yet.
    void refuseNotifications(Pid pid, std::vector<platform::AXError> first,
                             platform::AXError then) {
        // Both notifications must be refused, since one accepted registration is enough to be
        // observed. Each attempt uses up one result of `first`; after those, `then` answers all
        // further attempts. An empty `first` means `then` from the beginning.
        for (const char* name : {"AXWindowCreated", "AXSheetCreated"}) {
            setups_[pid].notifications[name] = {first, then};
        }
    }

    long handlesBefore = 0;
    // Read by desktopApp when an application starts; a change made after that has no effect on it.
    std::map<Pid, sim::DesktopApplication> setups_;
};

TEST_F(WatcherTest, CreatingTheWatcherStartsNothing) {
    Watcher& first = watcher();
    EXPECT_EQ(&first, &watcher());
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(first.fixedCount, 0);
    EXPECT_FALSE(first.onChange);
    EXPECT_FALSE(first.started);
    EXPECT_EQ(first.axQueue.label(), "Tarvello.ax");
    EXPECT_EQ(first.delays, kDelays);
    EXPECT_TRUE(sim::requests().empty());
    EXPECT_EQ(sim::workspaceObserverCount(), 0u);
    EXPECT_EQ(sim::pendingTaskCount(), 0u);
}

TEST_F(WatcherTest, StartOnlyDoesItsWorkTheFirstTime) {
    startWith({app(kPreview)});
    // Had the second call registered again, the counts below would double, for example to six
    // workspace observers instead of three.
    watcher().start();
    EXPECT_EQ(countRequests("createSystemWide", 0), 1);
    EXPECT_EQ(sim::systemWideMessagingTimeout(), 0.25f);
    EXPECT_EQ(countRequests("observerCreate", kPreview), 1);
    EXPECT_EQ(sim::workspaceObserverCount(), 3u);

    // One resync every 3 s: each finds the application observed and asks nothing more.
    sim::runUntil(9.5);
    EXPECT_EQ(countRequests("observerCreate", kPreview), 1);
    // Vanishing sends no termination notice, so only the next resync, at 12 s, can drop the
    // observer. runUntil includes what is due at exactly that time.
    sim::vanishApplication(kPreview);
    sim::runUntil(12.0);
    EXPECT_FALSE(observed(kPreview));
}

TEST_F(WatcherTest, AnAppRunningAtStartWithASaveSheetOpenIsFixed) {
    const RunningApplication preview = app(kPreview);
    // The sheet is open before anything is observed, so no notification will tell of it. It is
    // found by the checks that the attach itself schedules, which go through the windows.
    running(preview, withWindows(json::array({documentWindow(json::array({saveSheet("bar")}))})));
    sim::setRunningApplications({preview});
    int changes = 0;
    watcher().onChange = [&changes] {
        EXPECT_EQ(sim::currentQueueLabel(), "main");
        ++changes;
    };
    watcher().start();
    sim::runUntil(2.0);
    EXPECT_EQ(sim::numberValue(bar()), 1.0);
    // The check at 0.05 s moves the bar to 1; the four after it find it there and write nothing.
    EXPECT_EQ(writeTimes(kPreview), std::vector<double>{0.05});
    EXPECT_EQ(watcher().fixedCount, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sim::messagingTimeout(kPreview), 0.25f);
    EXPECT_EQ(sim::listeners(kPreview, "AXWindowCreated"), 1);
    EXPECT_EQ(sim::listeners(kPreview, "AXSheetCreated"), 1);
}

TEST_F(WatcherTest, ChecksRunAtTheFiveDelaysAfterTheEventAndNoneAfter) {
    sheetOpensAt(10.0);
    // Every write fails, so every check gets as far as writing and leaves a trace.
    sim::setWriteError(bar(), platform::kAXErrorCannotComplete);
    // Goes far beyond the last check at 11.3 s and over several resyncs, so a sixth check or one
    // started by a resync would show up as an extra write.
    sim::runUntil(30.0);
    EXPECT_EQ(writeTimes(kPreview), afterEach(10.0));
    EXPECT_EQ(watcher().fixedCount, 0);
}

// App Nap would delay the checks; an activity keeps it off from the event to the last check of
// every event under way, and no longer, so an idle watcher may nap.
TEST_F(WatcherTest, AnActivityIsHeldFromAnEventUntilItsLastCheck) {
    sheetOpensAt(10.0);
    EXPECT_TRUE(sim::heldActivities().empty()) << "held while idle";
    // The event is delivered by now, but its first check at 10.05 s has not run: the activity has
    // to be taken at the event, not at the first check.
    sim::runUntil(10.01);
    EXPECT_EQ(sim::heldActivities().size(), 1u);
    sim::runUntil(11.0);
    // Opened at 11.0 s, this event has its last check at 12.3 s, while the first event's is at
    // 11.3 s. Between 11.0 and 11.3 s both are under way.
    sim::openWindow(kPreview, saveSheet("second"));
    sim::runUntil(11.29);
    EXPECT_EQ(sim::heldActivities().size(), 2u) << "one for each event under way";
    sim::runUntil(11.31);
    EXPECT_EQ(sim::heldActivities().size(), 1u) << "the first event's last check has run";
    sim::runUntil(12.31);
    EXPECT_TRUE(sim::heldActivities().empty());

    watcher().enabled = false;
    sim::openWindow(kPreview, saveSheet("third"));
    // The first check of this event would be at about 12.36 s, so 12.4 s lies within the span in
    // which an activity would be held.
    sim::runUntil(12.4);
    EXPECT_TRUE(sim::heldActivities().empty()) << "switched off, an event holds nothing";
}

TEST_F(WatcherTest, AnEventCountsOnceHoweverManyOfItsChecksWrite) {
    sheetOpensAt(10.0);
    // The dialog scrolls back twice; later checks fix it again but do not count again.
    sim::runUntil(10.1);
    // Scrolled back at 10.1 s, the bar is fixed by the check at 10.2 s; the one at 10.45 s finds
    // nothing to do. Scrolled back again at 10.5 s, it is fixed at 10.8 s. With the first write at
    // 10.05 s that makes three writes for one counted event.
    sim::setValue(bar(), 0.0);
    sim::runUntil(10.5);
    sim::setValue(bar(), 0.0);
    sim::runUntil(12.0);
    EXPECT_EQ(writeTimes(kPreview), (std::vector<double>{10.05, 10.2, 10.8}));
    EXPECT_EQ(watcher().fixedCount, 1);

    sim::openWindow(kPreview, saveSheet("second"));
    sim::runUntil(14.0);
    EXPECT_EQ(watcher().fixedCount, 2);
}

TEST_F(WatcherTest, TwoNotificationsForOneSheetCountOnceWithoutOnChange) {
    startWith({app(kPreview)});
    const auto window = sim::openWindow(kPreview, documentWindow());
    sim::runUntil(5.0);
    // The test is about counting with no callback set, so it makes sure that none is.
    ASSERT_FALSE(watcher().onChange);
    sim::addSheet(window.element, saveSheet("bar"), true);
    sim::runUntil(8.0);
    // Four series of five checks each read the window list: one from the attach, one from the
    // opened window and two from the sheet, which is announced twice. The first check to reach the
    // bar writes, and the others find it at 1, hence one write and one count.
    EXPECT_EQ(countRequests("copyAttributeValue", kPreview, "AXWindows"), 5 + 5 + 5 + 5);
    EXPECT_EQ(writeTimes(kPreview).size(), 1u);
    EXPECT_EQ(watcher().fixedCount, 1);
}

// The requests of pid in the order made, as "operation attribute".
std::vector<std::string> requestsOf(Pid pid, const sim::JournalMark& since = {}) {
    std::vector<std::string> made;
    for (const sim::Request& request : sim::requests(since)) {
        if (request.pid == pid) made.push_back(request.operation + " " + request.attribute);
    }
    return made;
}

TEST_F(WatcherTest, ANotificationsChecksFixItsSheetBeforeLookingAtTheWindows) {
    const RunningApplication preview = app(kPreview);
    running(preview, withWindows(json::array({documentWindow(), documentWindow()})));
    sim::setRunningApplications({preview});
    watcher().start();
    // Just past the first check at 0.05 s, so the record holds the attach and a single check.
    sim::runUntil(0.06);
    // The checks of the attach have no element: they read the windows first.
    const std::vector<std::string> atStart = requestsOf(kPreview);
    const auto firstRead = std::find_if(atStart.begin(), atStart.end(), [](const auto& made) {
        return made.starts_with("copyAttributeValue");
    });
    ASSERT_NE(firstRead, atStart.end());
    EXPECT_EQ(*firstRead, "copyAttributeValue AXWindows");

    sim::runUntil(5.0);
    const sim::JournalMark opened = sim::journalMark();
    // The sheet goes on the second window. A check that walked the windows in order would test the
    // first one before reaching it, and the order of requests below would show that.
    sim::addSheet(sim::windowsOf(kPreview)[1], saveSheet("bar"), false);
    sim::runUntil(5.06);
    const std::vector<std::string> made = requestsOf(kPreview, opened);
    // The list of windows is the first read; no window is tested for a dialog before the write.
    const auto read = std::find_if(made.begin(), made.end(), [](const auto& request) {
        return request.starts_with("copyAttributeValue");
    });
    ASSERT_NE(read, made.end());
    EXPECT_EQ(*read, "copyAttributeValue AXWindows");
    const auto write = std::find(made.begin(), made.end(), "setAttributeValue AXValue");
    // A write that never happened gives end(), which is less than nothing, so the comparison fails
    // as it should. If no identifier was read, that side is end() and the write still comes first.
    EXPECT_LT(write, std::find(made.begin(), made.end(), "copyAttributeValue AXIdentifier"));
    EXPECT_EQ(writeTimes(kPreview, opened), std::vector<double>{5.05});
    // The checks still to come hold the sheet until they have run.
    sim::runUntil(7.0);
}

TEST_F(WatcherTest, SwitchedOffPendingChecksDoNothingButTrackingGoesOn) {
    sheetOpensAt(5.0);
    // The event has been handled and its five checks are waiting; switching off now has to stop
    // checks already scheduled, not just new events.
    sim::runUntil(5.01);
    const long reads = countRequests("copyAttributeValue", kPreview);
    watcher().enabled = false;
    sim::runUntil(8.0);
    EXPECT_EQ(countRequests("copyAttributeValue", kPreview), reads);

    // Switched off: a new event schedules nothing, a new application is still observed.
    const std::size_t pending = sim::pendingTaskCount();
    sim::openWindow(kPreview, saveSheet("other"));
    // Two steps let the tasks that the new sheet caused run. If the count is then back at its
    // earlier value, no checks were added.
    sim::runNextTask();
    sim::runNextTask();
    EXPECT_EQ(sim::pendingTaskCount(), pending);
    launch(app(kTextEdit, "TextEdit"));
    sim::runUntil(9.0);
    EXPECT_TRUE(observed(kTextEdit));
    EXPECT_EQ(sim::numberValue(bar()), 0.0);
    EXPECT_EQ(watcher().fixedCount, 0);
}

struct Eligibility {
    const char* what;
    RunningApplication application;
    // The second argument of attach. Being forced lifts the policy condition, and in the next test
    // the limit on failures, but not the conditions on pid and bundle path.
    bool force;
    bool attached;
};

TEST_F(WatcherTest, OnlyEligibleApplicationsAreAttached) {
    const std::string apps = "/Applications/";
    // The cases refused for their pid or path are forced, so the activation policy cannot be the
    // reason for the refusal. A trailing slash after the extension is accepted, while a name that
    // consists of the extension alone is not.
    const Eligibility cases[] = {
        {"regular app", {500, apps + "Maps.app", 0, "Maps"}, false, true},
        {"directory URL path", {500, apps + "Maps.app/", 0, "Maps"}, false, true},
        {"pid 0", {0, apps + "Maps.app", 0, "Maps"}, true, false},
        {"negative pid", {-1, apps + "Maps.app", 0, "Maps"}, true, false},
        {"own pid", {4242, apps + "Tarvello.app", 0, "Tarvello"}, true, false},
        {"no bundle", {500, std::nullopt, 0, "tool"}, true, false},
        {"no extension", {500, "/usr/libexec/tool", 0, "tool"}, true, false},
        {"other case", {500, apps + "Maps.APP", 0, "Maps"}, true, false},
        {"longer extension", {500, apps + "Maps.appex", 0, "Maps"}, true, false},
        {"app folder inside", {500, apps + "Maps.app/Contents/x.bundle", 0, "Maps"}, true, false},
        {"only an extension", {500, apps + ".app", 0, "Maps"}, true, false},
        {"accessory policy", {500, apps + "Menu.app", 1, "Menu"}, false, false},
        {"accessory policy, forced", {500, apps + "Menu.app", 1, "Menu"}, true, true},
        {"background policy, forced", {500, apps + "Agent.app", 2, "Agent"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Most cases share pid 500, so each counts requests from its own mark onward.
        const sim::JournalMark attached = sim::journalMark();
        sim::addApplication(c.application.processIdentifier);
        watcher().attach(c.application, c.force);
        EXPECT_EQ(observed(c.application.processIdentifier), c.attached);
        // The bool compares as 0 or 1: an eligible application gets exactly one observer, and for
        // a refused one no observer is even requested.
        EXPECT_EQ(countRequests("observerCreate", c.application.processIdentifier, "", attached),
                  c.attached);
        // Also called for applications that were never attached, where it has nothing to undo.
        watcher().detach(c.application.processIdentifier);
    }
}

TEST_F(WatcherTest, MoreThanThreeFailuresBarAllButForcedAttempts) {
    for (const auto& [count, force, attached] : std::vector<std::tuple<int, bool, bool>>{
             {3, false, true}, {4, false, false}, {4, true, true}, {40, true, true}}) {
        SCOPED_TRACE(count);
        sim::addApplication(kPreview);
        // Three earlier failures still allow an ordinary attempt and four do not. A forced attempt
        // goes ahead at any count, and a successful one erases the entry, while a barred one
        // leaves it in place.
        watcher().failures[kPreview] = count;
        watcher().attach(app(kPreview), force);
        EXPECT_EQ(observed(kPreview), attached);
        EXPECT_EQ(watcher().failures.contains(kPreview), !attached);
        watcher().detach(kPreview);
    }
}

TEST_F(WatcherTest, AMenuBarAppIsAttachedOnlyWhenBroughtToFront) {
    startWith({});
    RunningApplication menu = app(kPreview, "Menu");
    menu.activationPolicy = 1;
    launch(menu);
    // The resyncs at 3 and 6 s see the running agent too and have to pass it over, just as its
    // launch did.
    sim::runUntil(7.0);
    EXPECT_FALSE(observed(kPreview));
    sim::activateRunningApplication(kPreview);
    sim::runUntil(7.5);
    EXPECT_TRUE(observed(kPreview));

    // Bringing an observed application to the front again does nothing.
    sim::activateRunningApplication(kPreview);
    sim::runUntil(8.0);
    EXPECT_EQ(countRequests("observerCreate", kPreview), 1);
}

TEST_F(WatcherTest, FailureCountLivesFromLaunchToTheResyncAfterTheAppEnds) {
    startWith({});
    refuseNotifications(kPreview, {}, platform::kAXErrorCannotComplete);
    sim::runUntil(0.5);
    launch(app(kPreview));
    sim::runUntil(1.0);
    EXPECT_EQ(watcher().failures.at(kPreview), 1);

    // Resyncs at 3, 6 and 9 s try again; from the fourth failure on they pass it over.
    sim::runUntil(15.5);
    EXPECT_EQ(countRequests("observerCreate", kPreview), 4);
    EXPECT_EQ(watcher().failures.at(kPreview), 4);
    EXPECT_FALSE(observed(kPreview));

    // Each activation still tries and counts.
    sim::activateRunningApplication(kPreview);
    sim::activateRunningApplication(kPreview);
    sim::runUntil(16.0);
    EXPECT_EQ(countRequests("observerCreate", kPreview), 6);
    EXPECT_EQ(watcher().failures.at(kPreview), 6);

    sim::quitApplication(kPreview);
    sim::runUntil(16.5);
    EXPECT_EQ(watcher().failures.at(kPreview), 6) << "termination leaves the count alone";
    // The resync at 18 s no longer finds the application running and forgets its count, so a later
    // process with this pid starts afresh.
    sim::runUntil(18.0);
    EXPECT_FALSE(watcher().failures.contains(kPreview));
}

TEST_F(WatcherTest, AnAppThatRefusesAtFirstIsObservedOnceItAccepts) {
    startWith({});
    refuseNotifications(kPreview,
                        {platform::kAXErrorCannotComplete, platform::kAXErrorCannotComplete},
                        platform::kAXErrorSuccess);
    launch(app(kPreview, "Preview"));
    // The launch and the resync at 3 s use up the two refusals; the resync at 6 s is the first
    // attempt to be accepted. It also clears the failure count.
    sim::runUntil(4.0);
    EXPECT_EQ(watcher().failures.at(kPreview), 2);
    EXPECT_FALSE(observed(kPreview));
    sim::runUntil(6.5);
    EXPECT_TRUE(observed(kPreview));
    EXPECT_FALSE(watcher().failures.contains(kPreview));
    EXPECT_EQ(sim::listeners(kPreview, "AXSheetCreated"), 1);
}

struct Registration {
    platform::AXError windowCreated;
    platform::AXError sheetCreated;
    bool ok;
};

TEST_F(WatcherTest, OneOfTheTwoNotificationsIsEnough) {
    using platform::kAXErrorCannotComplete;
    using platform::kAXErrorNotificationAlreadyRegistered;
    using platform::kAXErrorNotificationUnsupported;
    // Here 0 is success, and a notification that is already registered counts as success too. An
    // unsupported one is no success, but does no harm if the other works.
    const Registration cases[] = {
        {0, 0, true},
        {kAXErrorNotificationUnsupported, 0, true},
        {0, kAXErrorNotificationUnsupported, true},
        {kAXErrorNotificationAlreadyRegistered, kAXErrorCannotComplete, true},
        {kAXErrorCannotComplete, kAXErrorNotificationAlreadyRegistered, true},
        {kAXErrorCannotComplete, kAXErrorNotificationUnsupported, false},
    };
    Pid pid = 500;
    for (const auto& c : cases) {
        SCOPED_TRACE(pid);
        sim::addApplication(pid);
        sim::setNotificationResults(pid, "AXWindowCreated", {c.windowCreated}, 0);
        sim::setNotificationResults(pid, "AXSheetCreated", {c.sheetCreated}, 0);
        watcher().attach(app(pid), false);
        EXPECT_EQ(observed(pid), c.ok);
        EXPECT_EQ(watcher().failures.contains(pid), !c.ok);
        // Both registrations are tried whatever the first one returned.
        EXPECT_EQ(countRequests("observerAddNotification", pid), 2);
        ++pid;
    }
    // Five of the six cases succeed and stay attached, each with one source; the failed one must
    // leave none behind. TearDown then checks that ending the process removes all five.
    EXPECT_EQ(sim::sourcesOnMainRunLoop(), 5);
}

TEST_F(WatcherTest, AnObserverThatCannotBeCreatedIsRetriedButNeverCounted) {
    sim::setProcessArguments({"/Applications/Tarvello.app/Contents/MacOS/Tarvello", "--debug"});
    setups_[kPreview].observerCreate = platform::kAXErrorFailure;
    startWith({app(kPreview)});
    sim::runUntil(7.0);
    // Attempts at 0, 3 and 6 s. Debug output is on, yet nothing is printed, because the line
    // belongs to the registration of notifications, which is not reached without an observer.
    EXPECT_EQ(countRequests("observerCreate", kPreview), 3);
    EXPECT_FALSE(watcher().failures.contains(kPreview));
    EXPECT_EQ(sim::standardOutput(), "");

    sim::setObserverCreateResult(kPreview, platform::kAXErrorSuccess);
    sim::runUntil(9.0);
    EXPECT_TRUE(observed(kPreview));
}

TEST_F(WatcherTest, DebugLineForEachRegistrationFlushedAtOnce) {
    sim::setProcessArguments({"/Applications/Tarvello.app/Contents/MacOS/Tarvello", "--debug"});
    startWith({app(kPreview)});
    // Read before any time has run: start() attaches and prints before it returns.
    EXPECT_EQ(sim::flushedStandardOutput(), "attach Preview (812): true\n");

    RunningApplication nameless = app(kTextEdit);
    nameless.localizedName.reset();
    refuseNotifications(kTextEdit, {}, platform::kAXErrorCannotComplete);
    launch(nameless);
    sim::runUntil(1.0);
    EXPECT_EQ(sim::flushedStandardOutput(), "attach Preview (812): true\nattach ? (813): false\n");
    // Equal texts mean that nothing is left waiting in a buffer.
    EXPECT_EQ(sim::standardOutput(), sim::flushedStandardOutput());
}

TEST_F(WatcherTest, WithoutDebugNothingIsPrinted) {
    refuseNotifications(kTextEdit, {}, platform::kAXErrorCannotComplete);
    // One application that accepts and one that refuses, so both outcomes of a registration are
    // shown to be silent.
    startWith({app(kPreview), app(kTextEdit, "TextEdit")});
    sim::runUntil(10.0);
    EXPECT_EQ(sim::standardOutput(), "");
}

TEST_F(WatcherTest, DebugOutputIsReadFromTheArgumentsOnce) {
    // The argument has to match exactly, with no other case, value, single dash or leading blank.
    // Its position is free; even the first argument counts.
    const std::vector<std::pair<std::vector<std::string>, bool>> cases{
        {{"/Applications/Tarvello.app/Contents/MacOS/Tarvello"}, false},
        {{"/Applications/Tarvello.app/Contents/MacOS/Tarvello", "--debug"}, true},
        {{"--debug"}, true},
        {{"/x/Tarvello", "--just-granted", "--debug"}, true},
        {{"/x/Tarvello", "--Debug", "--debug=1", "-debug", " --debug"}, false},
    };
    for (const auto& [arguments, expected] : cases) {
        SCOPED_TRACE(arguments.back());
        // The answer is kept for the life of the process, so each case needs a new one before its
        // arguments are set.
        sim::endProcess();
        sim::setProcessArguments(arguments);
        EXPECT_EQ(debugOutput(), expected);
        // The cases that expect false are the ones that would reveal a second reading, since their
        // answer would turn to true.
        sim::setProcessArguments({"--debug"});
        EXPECT_EQ(debugOutput(), expected) << "computed once";
    }
}

TEST_F(WatcherTest, TerminationDetachesAtOnceAndResyncDetachesTheVanished) {
    startWith({app(kPreview), app(kTextEdit, "TextEdit")});
    EXPECT_EQ(sim::sourcesOnMainRunLoop(), 2);
    // Taken while both applications are observed; each detach must then release exactly one
    // observer.
    const long observersBefore = sim::liveHandles().observers;

    sim::quitApplication(kPreview);
    sim::runUntil(0.01);
    EXPECT_FALSE(observed(kPreview));
    EXPECT_EQ(sim::listeners(kPreview, "AXWindowCreated"), 0);
    EXPECT_EQ(sim::sourcesOnMainRunLoop(), 1);
    EXPECT_EQ(sim::liveHandles().observers, observersBefore - 1);

    sim::vanishApplication(kTextEdit);
    // No notice comes for the vanished application, so it stays observed until the resync at 3 s.
    sim::runUntil(2.9);
    EXPECT_TRUE(observed(kTextEdit));
    sim::runUntil(3.0);
    EXPECT_FALSE(observed(kTextEdit));
    EXPECT_EQ(sim::sourcesOnMainRunLoop(), 0);
    EXPECT_EQ(sim::liveHandles().observers, observersBefore - 2);
}

// A pid given to a new process before the resync: the observer held for the one that vanished
// hears nothing from it, so the launch replaces it.
TEST_F(WatcherTest, ALaunchOnThePidOfAVanishedAppObservesTheNewOne) {
    startWith({app(kPreview)});
    sim::stopApplication(kPreview, sim::Departure::vanishes);
    // Still ahead of the resync at 3 s, so the observer of the vanished process is in place when
    // the pid is used again.
    sim::runUntil(1.0);
    launch(app(kPreview, "Script Editor"), withWindows(json::array({documentWindow()})));
    sim::runUntil(1.5);
    EXPECT_TRUE(observed(kPreview));
    EXPECT_EQ(sim::listeners(kPreview, "AXSheetCreated"), 1);
    EXPECT_EQ(sim::sourcesOnMainRunLoop(), 1);

    // Added at 1.5 s. The checks from the launch at 1.0 s run at 1.45 and 1.8 s, so a write at
    // 1.55 s can only come from a notification that reached the new observer.
    sim::addSheet(sim::windowsOf(kPreview)[0], saveSheet("bar"), false);
    sim::runUntil(3.0);
    EXPECT_EQ(writeTimes(kPreview), std::vector<double>{1.55});
}

// The workspace tells of a launch once the application has finished launching, so the resync
// or an activation may have attached it already; its launch keeps that observer, and an agent,
// which a launch alone never attaches, stays observed.
TEST_F(WatcherTest, ALaunchToldAfterTheAppWasAttachedKeepsItsObserver) {
    struct Case {
        const char* what;
        int policy;
        bool activated;  // brought to the front before its launch is told; else found by the resync
    };
    for (const Case& c : {Case{"regular app, resync first", 0, false},
                          Case{"regular app, activation first", 0, true},
                          Case{"menu-bar agent, activation first", 1, true}}) {
        SCOPED_TRACE(c.what);
        world_.restart();
        startWith({});
        sim::runUntil(2.0);
        RunningApplication launched = app(kPreview);
        launched.activationPolicy = c.policy;
        sim::DesktopApplication told = desktopApp(launched, withWindows());
        // Started at 2 s, the application is announced at 4 s. In between it is attached by the
        // activation at 2 s or by the resync at 3 s.
        told.announcedAfter = 2.0;
        ASSERT_TRUE(sim::startApplication(told));
        if (c.activated) sim::activateRunningApplication(kPreview);
        sim::runUntil(3.5);
        ASSERT_TRUE(observed(kPreview));

        // By 4.5 s the launch has been told and the five checks of the attach are over, the latest
        // possible one at 4.3 s. A second attach would show as another observer and more reads of
        // the windows.
        sim::runUntil(4.5);
        EXPECT_TRUE(observed(kPreview)) << "the launch, told at 4 s, dropped the observer";
        EXPECT_EQ(countRequests("observerCreate", kPreview), 1);
        EXPECT_EQ(countRequests("copyAttributeValue", kPreview, "AXWindows"), 5)
            << "one series of checks, from the one attach";
        sim::openWindow(kPreview, saveSheet("bar"));
        sim::runUntil(6.0);
        EXPECT_EQ(writeTimes(kPreview), std::vector<double>{4.55});
    }
}

// Only launch dates that differ make a launch replace the observer held for its pid; where the
// workspace knows no date for either process, the observer stays.
TEST_F(WatcherTest, ALaunchReplacesTheObserverOnlyForAnotherProcess) {
    struct Case {
        std::optional<double> observedDate;
        std::optional<double> launchedDate;
        bool replaced;
    };
    for (const Case& c :
         {Case{1.0, 1.0, false}, Case{1.0, 2.0, true}, Case{std::nullopt, 2.0, false},
          Case{1.0, std::nullopt, false}, Case{std::nullopt, std::nullopt, false}}) {
        // In the trace, -1 stands for a missing date.
        SCOPED_TRACE(::testing::Message()
                     << c.observedDate.value_or(-1) << " then " << c.launchedDate.value_or(-1));
        world_.restart();
        startWith({});
        RunningApplication observedApp = app(kPreview);
        observedApp.launchDate = c.observedDate;
        running(observedApp);
        watcher().attach(observedApp, false);
        RunningApplication launched = app(kPreview);
        launched.launchDate = c.launchedDate;
        // Posted directly, so the date in the notice can differ from the one given to attach
        // without a second application being started.
        sim::postWorkspaceNotification(platform::WorkspaceNotification::didLaunchApplication,
                                       launched);
        // Stops well before the resync at 3 s, which could detach an application that the
        // workspace does not list.
        sim::runUntil(0.5);
        EXPECT_TRUE(observed(kPreview));
        EXPECT_EQ(countRequests("observerCreate", kPreview), c.replaced ? 2 : 1);
        // The date kept with the observer is the one the next launch is compared with, so it
        // changes only when the observer is replaced.
        EXPECT_EQ(watcher().observers.at(kPreview).launchDate,
                  c.replaced ? c.launchedDate : c.observedDate);
    }
}

TEST_F(WatcherTest, UnreadableElementPidSchedulesChecksForPidZero) {
    // The sheet is already open, but its notification is delivered only when time runs, so the
    // error is in place when the watcher asks for the element's pid.
    sim::setPidError(sheetOpensAt(5.0), platform::kAXErrorInvalidUIElement);
    sim::runUntil(8.0);
    // The failed lookup leaves pid 0, and the five checks then ask that pid for its windows. The
    // sheet in Preview therefore stays as it was.
    EXPECT_EQ(countRequests("copyAttributeValue", 0, "AXWindows"), 5);
    EXPECT_EQ(sim::numberValue(bar()), 0.0);
    EXPECT_EQ(watcher().fixedCount, 0);
}

TEST_F(WatcherTest, NotificationsWithoutAnApplicationAreIgnored) {
    startWith({});
    // The application would answer if asked, so a watcher that attached it by mistake would
    // succeed and be noticed.
    running(app(kPreview));
    for (auto name : {platform::WorkspaceNotification::didLaunchApplication,
                      platform::WorkspaceNotification::didActivateApplication}) {
        for (auto userInfo : {sim::UserInfo::none, sim::UserInfo::noApplicationEntry,
                              sim::UserInfo::entryOfOtherType}) {
            sim::postWorkspaceNotification(name, app(kPreview), userInfo);
        }
    }
    sim::runUntil(1.0);
    EXPECT_FALSE(observed(kPreview));
}

TEST_F(WatcherTest, AnAppListedTwiceAndOurOwnPidAreHandledOnce) {
    sim::setProcessArguments({"/Applications/Tarvello.app/Contents/MacOS/Tarvello", "--debug"});
    startWith({app(kPreview), app(4242, "Tarvello"), app(kPreview)});
    EXPECT_EQ(countRequests("observerCreate", kPreview), 1);
    EXPECT_EQ(countRequests("observerCreate", 4242), 0);
    EXPECT_EQ(sim::listeners(kPreview, "AXWindowCreated"), 1);
    EXPECT_EQ(sim::standardOutput(), "attach Preview (812): true\n");
}

TEST_F(WatcherTest, AnUnresponsiveAppDoesNotKeepTheOthersFromBeingFixed) {
    const RunningApplication stuck = app(kPreview);
    const RunningApplication editor = app(kTextEdit, "TextEdit");
    running(stuck, {{"windows", json::array()}, {"unresponsive", true}});
    running(editor, withWindows(json::array({documentWindow(json::array({saveSheet("bar")}))})));
    // The unresponsive application comes first in the list, ahead of the one that is to be fixed.
    sim::setRunningApplications({stuck, editor});
    watcher().start();
    sim::runUntil(3.0);
    EXPECT_EQ(watcher().failures.at(kPreview), 1);
    EXPECT_TRUE(observed(kTextEdit));
    EXPECT_EQ(sim::numberValue(sim::findElement(kTextEdit, "bar")), 1.0);
    EXPECT_EQ(watcher().fixedCount, 1);
}

TEST_F(WatcherTest, AScrollBarGoneBeforeTheWriteIsNotCounted) {
    sheetOpensAt(5.0);
    sim::setWriteError(bar(), platform::kAXErrorInvalidUIElement);
    sim::runUntil(8.0);
    // Each check tries again after the failed write of the one before; the event counts only once
    // a write succeeds.
    EXPECT_EQ(writeTimes(kPreview).size(), 5u);
    EXPECT_EQ(watcher().fixedCount, 0);
}

TEST_F(WatcherTest, NothingRunsForAWatcherThatIsGone) {
    sheetOpensAt(5.0);
    // The checks are scheduled but have not run, so the process ends with work outstanding.
    sim::runUntil(5.01);
    sim::endProcess();
    // Marked after the end, so requests made while shutting down are not counted against the
    // watcher.
    const sim::JournalMark ended = sim::journalMark();
    EXPECT_EQ(sim::workspaceObserverCount(), 0u);
    launch(app(kTextEdit, "TextEdit"));
    sim::runUntil(20.0);
    EXPECT_TRUE(sim::requests(ended).empty());
    // The repeating resync has to be gone as well as the checks. TearDown ends the process a
    // second time, which has to be harmless.
    EXPECT_EQ(sim::pendingTaskCount(), 0u);
}

}  // namespace
}  // namespace tarvello
