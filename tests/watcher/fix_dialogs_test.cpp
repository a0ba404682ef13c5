/*
 * Runs fixDialogs and fixDialogsStartingWith against a simulated application and checks which
 * scroll bars they set to 1.0, in what order and with how many requests. Small builders such as
 * sheet, browser and scrollBar nest into a JSON tree, which is loaded under kPid; the simulation
 * answers the accessibility requests from it and keeps a journal. The helpers read the writes and
 * requests back from that journal, so the world has to be restarted between cases, or a mark
 * taken, to tell one call's entries from another's.
 */
#include "watcher/fix_dialogs.h"
#include "platform/sim/world.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "../platform/sim/accessibility_test_support.h"
#include "platform/sim/fix_trace_control.h"
#include "platform/sim/scheduler.h"

namespace tarvello {

using platform::Pid;

namespace {

using nlohmann::json;
using sim::AccessibilityTest;

// The helpers look elements up under this id, so a test has to load its application under it too.
constexpr Pid kPid = 4242;

// A braced list handed to json directly can turn into an object when its items look like pairs of
// a key and a value, and a single item may not be wrapped at all. Adding the items one by one
// gives an array for any content, also for none.
json list(std::initializer_list<json> items) {
    json array = json::array();
    for (const json& item : items) array.push_back(item);
    return array;
}

// "errors" maps an attribute, or "write", to the result that the simulation gives instead of the
// normal one. It is left out when null, so a plain bar answers everything.
json scrollBar(const std::string& id, const json& value = 0.0, const json& errors = json()) {
    json bar = {{"id", id},
                {"role", "AXScrollBar"},
                {"orientation", "AXHorizontalOrientation"},
                {"value", value}};
    if (!errors.is_null()) bar["errors"] = errors;
    return bar;
}

// A scroll area that gives its bar both as "AXHorizontalScrollBar" and as a child, as AppKit's
// does.
json scrollArea(const std::string& barId, const json& value = 0.0, const json& errors = json()) {
    // The "#" makes the attribute a reference to the child with that id, so both ways lead to one
    // element and not to two bars with the same name.
    return {{"role", "AXScrollArea"},
            {"horizontalScrollBar", "#" + barId},
            {"children", list({scrollBar(barId, value, errors)})}};
}

json browser(std::initializer_list<json> children) {
    return {{"role", "AXBrowser"}, {"children", list(children)}};
}

json columnBrowser(const std::string& barId = "bar", const json& value = 0.0,
                   const json& errors = json()) {
    return browser({scrollArea(barId, value, errors)});
}

// Wraps the content in this many elements of the role. Directly below a sheet, 7 levels of groups
// put the content itself at level 8; with 0 levels it comes back unchanged.
json inside(const json& content, int levels, const std::string& role = "AXGroup") {
    json element = content;
    for (int level = 0; level < levels; ++level) {
        element = {{"role", role}, {"children", list({element})}};
    }
    return element;
}

json sheet(const json& content) {
    return {{"role", "AXSheet"}, {"children", list({content})}};
}

json window(std::initializer_list<json> children, const json& extra = json::object()) {
    json element = {
        {"role", "AXWindow"}, {"subrole", "AXStandardWindow"}, {"children", list(children)}};
    // update replaces a key that is there already, which is how dialog turns the standard subrole
    // into "AXDialog" and how a test adds an identifier.
    element.update(extra);
    return element;
}

json dialog(const json& content) {
    return window({content}, {{"subrole", "AXDialog"}});
}

json app(std::initializer_list<json> windows) {
    return {{"windows", list(windows)}};
}

// One application with what a full scan of it should do. "fixed" is the result of the call and can
// be false although "written" names a bar, namely when the write was tried and failed.
struct Case {
    const char* name;
    json application;
    bool fixed;
    std::vector<std::string> written;  // every attempted write, in order
};

// Names the elements written since the mark, failed attempts included. On the way it checks that
// each write set AXValue to 1.0 and that a successful one really left the element at 1.0, so the
// tests that use it need only compare names.
std::vector<std::string> writtenElements(const sim::JournalMark& since = {}) {
    std::vector<std::string> names;
    for (const sim::Write& write : sim::writes(since)) {
        EXPECT_EQ(write.attribute, "AXValue");
        EXPECT_EQ(write.value, 1.0);
        if (write.result == platform::kAXErrorSuccess) {
            EXPECT_EQ(sim::numberValue(sim::findElement(kPid, write.element)), 1.0);
        }
        names.push_back(write.element);
    }
    return names;
}

// The restart gives each case an empty journal and a fresh application. A case that cannot be
// loaded ends the whole function, since ASSERT returns from it, while a wrong result lets the next
// cases run.
void runCases(const std::vector<Case>& cases) {
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        sim::World::current().restart();
        const sim::LoadResult loaded = sim::loadApplication(kPid, test.application);
        ASSERT_TRUE(loaded) << loaded.error;
        EXPECT_EQ(fixDialogs(kPid), test.fixed);
        EXPECT_EQ(writtenElements(), test.written);
        // Every element handle that the call was given has to be released by the time it returns,
        // also on the paths that give up early.
        EXPECT_EQ(sim::liveHandles().total(), 0);
    }
}

TEST_F(AccessibilityTest, FindsTheFileDialogsAndSheets) {
    // The dialog is in the list and would be fixed if it were read; the error on "AXWindows" alone
    // keeps it out of reach. The same holds for the next one, where the answer has the wrong type.
    const json windowsError = {{"windows", list({dialog(columnBrowser())})},
                               {"errors", {{"AXWindows", -25204}}}};
    const json windowsWrongKind = {{"windows", list({dialog(columnBrowser())})},
                                   {"errors", {{"AXWindows", "wrongType"}}}};
    // With an id the same sheet can stand below a window and, as "#sheet", in the list of windows.
    // The scan then meets it twice and must write it once, and also try it only once when the
    // write fails.
    json twice = sheet(columnBrowser());
    twice["id"] = "sheet";
    json twiceFailing = sheet(columnBrowser("bar", 0.0, {{"write", -25204}}));
    twiceFailing["id"] = "sheet";
    // A subrole of the wrong type leaves nothing that marks the window as a dialog. An identifier
    // that cannot be read does no such harm, because the subrole "AXDialog" is enough by itself.
    json wrongSubrole = dialog(columnBrowser());
    wrongSubrole["errors"] = {{"AXSubrole", "wrongType"}};
    json unreadableIdentifier = dialog(columnBrowser());
    unreadableIdentifier["errors"] = {{"AXIdentifier", -25204}};
    // A window counts when its subrole is "AXDialog" or its identifier contains "open-panel" or
    // "save-panel" in exactly that case. Sheets count wherever they hang, and a dialog's sheet is
    // searched apart from the dialog: "dialog-bar" is at its edge already, yet "sheet-bar" is
    // still written.
    runCases({
        {"no windows", app({}), false, {}},
        {"windows unreadable", windowsError, false, {}},
        {"windows of the wrong kind", windowsWrongKind, false, {}},
        {"a plain window's sheet", app({window({sheet(columnBrowser())})}), true, {"bar"}},
        {"a plain window is not searched", app({window({columnBrowser()})}), false, {}},
        {"a dialog's sheet is a candidate of its own",
         app({window({columnBrowser("dialog-bar", 1.0), sheet(columnBrowser("sheet-bar"))},
                     {{"subrole", "AXDialog"}})}),
         true,
         {"sheet-bar"}},
        {"subrole AXDialog", app({dialog(columnBrowser())}), true, {"bar"}},
        {"subrole of the wrong kind", app({wrongSubrole}), false, {}},
        {"an unreadable identifier leaves the subrole to decide",
         app({unreadableIdentifier}),
         true,
         {"bar"}},
        {"Open panel identifier",
         app({window({columnBrowser()}, {{"identifier", "open-panel"}})}),
         true,
         {"bar"}},
        {"Save panel identifier inside a longer one",
         app({window({columnBrowser()}, {{"identifier", "xsave-panely"}})}),
         true,
         {"bar"}},
        {"identifiers are case-sensitive",
         app({window({columnBrowser()}, {{"identifier", "Save-Panel"}})}),
         false,
         {}},
        {"a sheet listed as a window", app({sheet(columnBrowser())}), true, {"bar"}},
        {"a sheet reached twice is written once", app({window({twice}), "#sheet"}), true, {"bar"}},
        {"a sheet reached twice is tried once when the write fails",
         app({window({twiceFailing}), "#sheet"}),
         false,
         {"bar"}},
        {"two dialogs are both written",
         app({dialog(columnBrowser("first")), window({sheet(columnBrowser("second"))})}),
         true,
         {"first", "second"}},
    });
}

TEST_F(AccessibilityTest, FindsTheBrowserDownToLevelEight) {
    json unreadableRole = columnBrowser();
    unreadableRole["errors"] = {{"AXRole", -25204}};
    // The sheet's children are level 1, so seven groups put the browser at level 8, the last one
    // searched, and eight put it out of reach. Lists, outlines and tables are not entered at any
    // level. "deep" lies at level 3 below the first child and wins over "shallow" at level 1,
    // since the search goes down before it goes across. The first browser found ends the search,
    // even when it has no bar.
    runCases({
        {"browser at level 8", app({sheet(inside(columnBrowser(), 7))}), true, {"bar"}},
        {"browser at level 9", app({sheet(inside(columnBrowser(), 8))}), false, {}},
        {"below a list", app({sheet(inside(columnBrowser(), 1, "AXList"))}), false, {}},
        {"below an outline", app({sheet(inside(columnBrowser(), 1, "AXOutline"))}), false, {}},
        {"below a table", app({sheet(inside(columnBrowser(), 1, "AXTable"))}), false, {}},
        {"depth first in child order",
         app({{{"role", "AXSheet"},
               {"children", list({inside(columnBrowser("deep"), 2), columnBrowser("shallow")})}}}),
         true,
         {"deep"}},
        {"a role that cannot be read", app({sheet(unreadableRole)}), false, {}},
        {"only the first browser is searched for a bar",
         app({{{"role", "AXSheet"}, {"children", list({browser({}), columnBrowser()})}}}),
         false,
         {}},
    });
}

TEST_F(AccessibilityTest, FindsTheBrowsersHorizontalScrollBar) {
    // This area has a scroll bar, but a vertical one. It must neither be written nor keep the
    // search from going on to the browser's next scroll area.
    const json verticalOnly = {{"role", "AXScrollArea"},
                               {"children", list({{{"id", "vertical"},
                                                   {"role", "AXScrollBar"},
                                                   {"orientation", "AXVerticalOrientation"},
                                                   {"value", 0.0}}})}};
    // The bar in here is horizontal and scrolled left, but its parent is not a scroll area, so it
    // has to be passed over.
    const json notAScrollArea = {{"role", "AXGroup"}, {"children", list({scrollBar("group")})}};
    const json attributeAndChild = {{"role", "AXScrollArea"},
                                    {"horizontalScrollBar", scrollBar("attribute")},
                                    {"children", list({scrollBar("child")})}};
    // The number 3 is a readable answer but not an element. It is treated like a missing
    // attribute, and the children are searched instead.
    const json attributeOfTheWrongKind = {{"role", "AXScrollArea"},
                                          {"horizontalScrollBar", 3},
                                          {"children", list({scrollBar("child")})}};
    // With the attribute missing, the children decide. The vertical bar and the one whose
    // orientation cannot be read are skipped, and of the two horizontal ones the first is taken.
    const json orientations = {
        {"role", "AXScrollArea"},
        {"errors", {{"AXHorizontalScrollBar", "missing"}}},
        {"children", list({verticalOnly["children"][0],
                           scrollBar("unreadable", 0.0, {{"AXOrientation", -25205}}),
                           scrollBar("first"), scrollBar("second")})}};
    runCases({
        {"the second scroll area's bar",
         app({sheet(browser({notAScrollArea, verticalOnly, scrollArea("bar")}))}),
         true,
         {"bar"}},
        {"the attribute wins over a child",
         app({sheet(browser({attributeAndChild}))}),
         true,
         {"attribute"}},
        {"a non-element attribute counts as absent",
         app({sheet(browser({attributeOfTheWrongKind}))}),
         true,
         {"child"}},
        {"the first horizontal child", app({sheet(browser({orientations}))}), true, {"first"}},
        {"no horizontal bar", app({sheet(browser({verticalOnly}))}), false, {}},
    });
}

TEST_F(AccessibilityTest, WritesOnlyABarLeftOfItsEdge) {
    // The limit is 0.999: a bar at 0.9989 is moved, one at 0.999 counts as being at the edge. NaN,
    // a string, a missing value and a failed read give no number to compare, so nothing is
    // written. A failed write shows in the list but not in the result, and the next dialog gets
    // its turn all the same.
    runCases({
        {"scrolled left", app({sheet(columnBrowser("bar", 0.0))}), true, {"bar"}},
        {"just short of the edge", app({sheet(columnBrowser("bar", 0.9989))}), true, {"bar"}},
        {"out of range below", app({sheet(columnBrowser("bar", -0.5))}), true, {"bar"}},
        {"at 0.999", app({sheet(columnBrowser("bar", 0.999))}), false, {}},
        {"at the edge", app({sheet(columnBrowser("bar", 1.0))}), false, {}},
        {"beyond the edge", app({sheet(columnBrowser("bar", 1.5))}), false, {}},
        {"NaN", app({sheet(columnBrowser("bar", {{"number", "nan"}}))}), false, {}},
        {"a string", app({sheet(columnBrowser("bar", "0.2"))}), false, {}},
        {"no value", app({sheet(columnBrowser("bar", 0.0, {{"AXValue", "missing"}}))}), false, {}},
        {"an unreadable value",
         app({sheet(columnBrowser("bar", 0.0, {{"AXValue", -25204}}))}),
         false,
         {}},
        {"a destroyed bar",
         app({sheet(columnBrowser("bar", 0.0, {{"destroyed", true}}))}),
         false,
         {}},
        {"a failed write",
         app({sheet(columnBrowser("bar", 0.0, {{"write", -25204}}))}),
         false,
         {"bar"}},
        {"a failed write does not stop the next dialog",
         app({dialog(columnBrowser("first", 0.0, {{"write", -25202}})),
              dialog(columnBrowser("second"))}),
         true,
         {"first", "second"}},
    });
}

TEST_F(AccessibilityTest, SetsTheApplicationsTimeoutFirst) {
    sim::addApplication(kPid);
    fixDialogs(kPid);
    EXPECT_EQ(sim::messagingTimeout(kPid), 0.25f);
    const auto& log = sim::requests();
    // ASSERT, because the next lines would read past the end of a shorter log.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].operation, "createApplication");
    // The timeout has to be set before the first attribute is read, or that read could wait longer
    // than 0.25 s on an application that does not answer.
    EXPECT_EQ(log[1].operation, "setMessagingTimeout");
}

TEST_F(AccessibilityTest, AnUnresponsiveApplicationCostsOneTimeoutAndYieldsNothing) {
    load(kPid, {{"windows", list({dialog(columnBrowser())})}, {"unresponsive", true}});
    EXPECT_FALSE(fixDialogs(kPid));
    // The clock is the simulation's, so this is the exact time spent waiting: one timeout of 0.25
    // s, with no second request after the first had gone unanswered.
    EXPECT_DOUBLE_EQ(sim::now(), 0.25);
    EXPECT_TRUE(sim::writes().empty());
    const auto& log = sim::requests();
    // Creating the application element, setting its timeout and asking for the windows: the
    // failure of the third request ends the call, though a dialog is there to be found.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].attribute, "AXWindows");
    EXPECT_EQ(log[2].result, platform::kAXErrorCannotComplete);
}

using Asked = std::map<std::pair<std::string, std::string>, int>;

// How often each (element, attribute) was read in this call.
Asked askedOf(const std::vector<sim::Request>& requests) {
    // Only reads are counted; creating elements, setting timeouts and writing leave the counts
    // alone. An attribute that was not asked has no entry, rather than a count of 0.
    Asked asked;
    for (const sim::Request& request : requests) {
        if (request.operation == "copyAttributeValue")
            ++asked[{request.element, request.attribute}];
    }
    return asked;
}

void expectEachAskedOnceButTheValue(const Asked& asked) {
    for (const auto& [read, times] : asked) {
        // The value is left out because the user or the application can move the bar at any time,
        // so an answer from earlier in the call must not be reused for it.
        if (read.second == "AXValue") continue;
        EXPECT_EQ(times, 1) << read.first << " " << read.second;
    }
}

TEST_F(AccessibilityTest, EachCallAsksEachAttributeOnceAndTheValueAfresh) {
    // The role of this group fails to be read, and the sheet lists the group twice. A count of one
    // shows that a failed answer is kept for the rest of the call just like a good one.
    json shared = {{"id", "shared"}, {"role", "AXGroup"}, {"errors", {{"AXRole", -25204}}}};
    json twice = {{"id", "sheet"},
                  {"role", "AXSheet"},
                  {"children", list({shared, "#shared", columnBrowser()})}};
    load(kPid, app({window({twice}), "#sheet"}));
    EXPECT_TRUE(fixDialogs(kPid));
    EXPECT_EQ(writtenElements(), std::vector<std::string>{"bar"});
    const std::vector<sim::Request> first = sim::requests();
    const Asked asked = askedOf(first);
    expectEachAskedOnceButTheValue(asked);
    // The sheet met as a window and as its window's child is searched once.
    EXPECT_EQ(asked.at({"bar", "AXValue"}), 1);
    EXPECT_EQ(asked.at({"shared", "AXRole"}), 1);

    // Nothing carries over to the next call: it asks everything again.
    sim::setValue(sim::findElement(kPid, "bar"), 0.0);
    // The mark comes after the bar was moved back to 0, so only the second call's requests lie
    // behind it. Equal maps then mean the same reads, the same number of times.
    const sim::JournalMark again = sim::journalMark();
    EXPECT_TRUE(fixDialogs(kPid));
    EXPECT_EQ(askedOf(sim::requests(again)), asked);
}

TEST_F(AccessibilityTest, TheRecordedDialogsAreAskedEachAttributeOnce) {
    const std::filesystem::path folder =
        std::filesystem::path(TARVELLO_SOURCE_DIR) / "tests/data/dialogs";
    // The folder is read when the test runs, so a recording added to it is covered without a
    // change here. Whether a bar gets fixed is not looked at; this is only about the requests and
    // the handles.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        world_.restart();
        const sim::LoadResult loaded = sim::loadApplicationFile(kPid, entry.path().string());
        ASSERT_TRUE(loaded) << loaded.error;
        fixDialogs(kPid);
        expectEachAskedOnceButTheValue(askedOf(sim::requests()));
        EXPECT_EQ(sim::liveHandles().total(), 0);
    }
}

// n references to the element with the id.
json references(const std::string& id, int n) {
    json array = json::array();
    for (int i = 0; i < n; ++i) array.push_back("#" + id);
    return array;
}

// Nine groups, each listing the next sixteen times.
json chainOfNine() {
    // Built from the bottom up, as each group has to contain the next. "c8" is the leaf; every
    // group above it holds the next one once in full and 15 times by reference, 16 in all, and
    // "c0" is returned.
    json next = {{"id", "c8"}, {"role", "AXGroup"}};
    for (int i = 7; i >= 0; --i) {
        json children = references(next["id"], 15);
        children.insert(children.begin(), next);
        next = {{"id", "c" + std::to_string(i)}, {"role", "AXGroup"}, {"children", children}};
    }
    return next;
}

// Counts the entries of this step in the trace, for one element or, with an empty name, for all of
// them.
long tracedSteps(platform::FixStep step, const std::string& element) {
    const auto& trace = sim::fixTrace();
    return std::count_if(trace.begin(), trace.end(), [&](const sim::FixTraceEntry& entry) {
        return entry.step == step && (element.empty() || entry.element == element);
    });
}

// Walked path by path, this graph takes 16^8 steps below the loop alone; element by element it
// takes one look at each.
TEST_F(AccessibilityTest, AGraphWithSharedAndCyclicChildrenIsWalkedOnceAndStillFixed) {
    // This group lists itself 16 times, so only the limit on levels and the memory of visited
    // elements keep the walk from going round in it.
    const json loop = {{"id", "loop"}, {"role", "AXGroup"}, {"children", references("loop", 16)}};
    json children = json::array({loop, {{"id", "list"}, {"role", "AXList"}}});
    for (const json& reference : references("list", 15)) children.push_back(reference);
    children.push_back(chainOfNine());
    children.push_back(columnBrowser());
    const json graph = {{"id", "sheet"}, {"role", "AXSheet"}, {"children", children}};
    // The sheet is reached through the window and again as a window of its own, but must become a
    // candidate once.
    load(kPid, app({window({graph}), "#sheet"}));
    EXPECT_TRUE(fixDialogs(kPid));
    EXPECT_EQ(writtenElements(), std::vector<std::string>{"bar"});
    EXPECT_EQ(tracedSteps(platform::FixStep::candidate, ""), 1);
    // The list is named 16 times among the sheet's children and looked at once; its role ends the
    // search there.
    EXPECT_EQ(tracedSteps(platform::FixStep::pruned, "list"), 1);
    EXPECT_EQ(tracedSteps(platform::FixStep::deepestLevel, "loop"), 1);
    // "c0" is a child of the sheet and so at level 1, which puts "c7" at level 8, the deepest one.
    // The count over all elements is 2, for "loop" and "c7", so nothing else in the graph gets
    // that far down.
    EXPECT_EQ(tracedSteps(platform::FixStep::deepestLevel, "c7"), 1);
    EXPECT_EQ(tracedSteps(platform::FixStep::deepestLevel, ""), 2);
    const Asked asked = askedOf(sim::requests());
    expectEachAskedOnceButTheValue(asked);
    // The children of an element at the deepest level could not be searched anyway, so asking for
    // them would be a wasted request.
    EXPECT_FALSE(asked.contains({"c7", "AXChildren"}));
}

// What one call returned, wrote and asked, without the requests made while setting it up.
struct FixRun {
    bool fixed = false;
    std::vector<std::string> written;
    std::vector<sim::Request> requests;
};

// One call on a fresh copy of the application: the full scan, or the fix that starts with the
// element of that id. A closed element has left the application before the call.
FixRun runFix(const json& application, const std::string& notified = "",
              const std::string& closed = "") {
    // Starting afresh lets two runs of the same application be compared, as the first one has
    // moved its bar.
    sim::World::current().restart();
    EXPECT_TRUE(sim::loadApplication(kPid, application));
    // As the watcher's start does: the timeout of every element the call did not create.
    platform::setMessagingTimeout(platform::createSystemWide(), platform::kMessagingTimeout);
    // The handle has to be taken while the element can still be found by its id, because closing
    // the window removes it from the application. The call is then given a handle to something
    // that is gone, as happens when a notification arrives late.
    const platform::Element closedElement =
        closed.empty() ? platform::Element() : sim::elementFor(sim::findElement(kPid, closed));
    if (!closed.empty()) sim::closeWindow(sim::nodeOf(closedElement));
    // Everything up to here is setup; the mark keeps it out of the counts that the cases compare.
    const sim::JournalMark called = sim::journalMark();
    FixRun run;
    if (notified.empty()) {
        run.fixed = fixDialogs(kPid);
    } else if (notified == closed) {
        run.fixed = fixDialogsStartingWith(kPid, closedElement);
    } else {
        run.fixed = fixDialogsStartingWith(kPid, sim::elementFor(sim::findElement(kPid, notified)));
    }
    run.written = writtenElements(called);
    run.requests = sim::requests(called);
    return run;
}

// Whether the first write comes before any request to a window other than the notified one and
// the one holding it: those carry no id, so their requests name them "windows[i]".
bool writtenBeforeTheOtherWindows(const std::vector<sim::Request>& requests) {
    // Matches a top-level window by its name alone. A name with a dot in it belongs to something
    // below a window and is not counted.
    const auto other = [](const sim::Request& request) {
        return request.element.starts_with("windows[") && request.element.ends_with("]") &&
               request.element.find('.') == std::string::npos;
    };
    const auto write = [](const sim::Request& request) {
        return request.operation == "setAttributeValue";
    };
    const auto firstWrite = std::find_if(requests.begin(), requests.end(), write);
    // Without any write the answer is false. With a write but no request to another window, the
    // second search gives the end of the list, and the write counts as earlier.
    return firstWrite != requests.end() &&
           firstWrite < std::find_if(requests.begin(), requests.end(), other);
}

// One application and the element that the call starts with. The expected writes stand in the
// order of that call; the full scan may make the same ones in a different order.
struct NotifiedCase {
    const char* name;
    json application;
    const char* notified;
    std::vector<std::string> written;  // in order
    bool beforeTheOthers;              // written before the other windows are looked at
    long extraRequests;                // beyond the full scan's
    // Empty in the cases where nothing is closed, which is why they can leave it out.
    const char* closed = "";           // closed before the call
};

// Works on a copy, so the element passed in can be used again without errors. Errors it had before
// are replaced, not merged.
json withErrors(json element, const json& errors) {
    element["errors"] = errors;
    return element;
}

json withId(json element, const std::string& id) {
    element["id"] = id;
    return element;
}

// Wherever the element lies and however it answers, the writes and the result are the full
// scan's; only the order moves, and only where the full scan reaches the element.
TEST_F(AccessibilityTest, TheNotifiedElementsDialogsComeFirstWithTheFullScansWrites) {
    // Five plain windows stand before the one that matters, so a call that merely went through the
    // list would ask all of them before it wrote anything.
    json documents = app({});
    for (int i = 0; i < 5; ++i) documents["windows"].push_back(window({}));
    const json savingSheet = withId(sheet(columnBrowser()), "sheet");
    json withSheet = documents;
    withSheet["windows"].push_back(withId(window({savingSheet}), "holder"));
    // The same application, but with a name for its first window, so that a window without any
    // dialog can be the notified one.
    json plain = withSheet;
    plain["windows"][0]["id"] = "plain";
    json unreadableWindows = withSheet;
    unreadableWindows["errors"] = {{"AXWindows", platform::kAXErrorAttributeUnsupported}};
    json unreadableChildren = documents;
    unreadableChildren["windows"].push_back(withErrors(
        withId(window({savingSheet}), "holder"), {{"AXChildren", platform::kAXErrorFailure}}));
    // The sheet cannot say which window it belongs to. It is then not searched early, and the pass
    // over the windows finds it in its usual place.
    json noParent = documents;
    noParent["windows"].push_back(
        withId(window({withErrors(savingSheet, {{"AXParent", platform::kAXErrorCannotComplete}})}),
               "holder"));
    // The role gives no answer, but the identifier "open-panel" is enough to make the window a
    // dialog, and an early one too.
    json silentRole = documents;
    silentRole["windows"].push_back(withErrors(withId(dialog(columnBrowser()), "panel"),
                                               {{"AXRole", platform::kAXErrorCannotComplete}}));
    silentRole["windows"].back()["identifier"] = "open-panel";
    // The dialog hangs below a plain window and is neither a sheet nor in the list of windows. The
    // full scan does not reach it, so being notified must not get it written either.
    json unlisted = documents;
    unlisted["windows"].push_back(window({withId(dialog(columnBrowser()), "inner")}));
    json second = withId(dialog(columnBrowser("second")), "later");
    // A notified window that is in the list costs nothing extra, as what was read of it early
    // serves the later pass as well. A sheet behind five windows costs one request more than the
    // full scan. In the case with two dialogs the notified one is written first, giving "second",
    // "first", where the full scan starts with "first".
    const NotifiedCase cases[] = {
        {"a sheet behind five windows", withSheet, "sheet", {"bar"}, true, 1},
        {"the window that holds it", withSheet, "holder", {"bar"}, true, 0},
        {"a dialog ahead of an earlier one",
         app({dialog(columnBrowser("first")), second}),
         "later",
         {"second", "first"},
         true,
         0},
        {"a plain window costs nothing", plain, "plain", {"bar"}, false, 0},
        {"a window gone costs one failed read", plain, "plain", {"bar"}, false, 1, "plain"},
        {"a panel whose role does not answer in time", silentRole, "panel", {"bar"}, true, 0},
        {"a sheet whose parent cannot be read waits for the windows",
         noParent,
         "sheet",
         {"bar"},
         false,
         1},
        {"windows that cannot be read", unreadableWindows, "sheet", {}, false, 0},
        {"a sheet on a window whose children cannot be read",
         unreadableChildren,
         "sheet",
         {},
         false,
         2},
        {"a dialog that no window lists", unlisted, "inner", {}, false, 0},
    };
    for (const NotifiedCase& test : cases) {
        SCOPED_TRACE(test.name);
        const FixRun full = runFix(test.application, "", test.closed);
        const FixRun first = runFix(test.application, test.notified, test.closed);
        EXPECT_EQ(first.fixed, full.fixed);
        // None of these applications refuses a write, so here the call returns true exactly when a
        // bar is listed as written.
        EXPECT_EQ(first.fixed, !test.written.empty());
        EXPECT_EQ(first.written, test.written);
        // Sorted copies compare which bars were written without regard to order; the order itself
        // is checked by the line above.
        std::vector<std::string> sorted = first.written;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::string> sortedFull = full.written;
        std::sort(sortedFull.begin(), sortedFull.end());
        EXPECT_EQ(sorted, sortedFull);
        EXPECT_EQ(writtenBeforeTheOtherWindows(first.requests), test.beforeTheOthers);
        // The sizes are unsigned, and the difference wraps around if the notified call asks less
        // than the full scan. The cast turns that back into a small negative number, which makes
        // the failure readable.
        EXPECT_EQ(static_cast<long>(first.requests.size() - full.requests.size()),
                  test.extraRequests);
        expectEachAskedOnceButTheValue(askedOf(first.requests));
    }
}

// What tarvello-sim --explain reads: the candidates that came from the notification follow its
// step, and the windows' others come after them.
TEST_F(AccessibilityTest, TheTraceTellsTheNotifiedElementFromTheWindows) {
    json application = app({window({}), sheet(columnBrowser())});
    application["windows"][1]["id"] = "sheet";
    load(kPid, application);
    EXPECT_TRUE(fixDialogsStartingWith(kPid, sim::elementFor(sim::findElement(kPid, "sheet"))));
    std::vector<std::pair<platform::FixStep, std::string>> steps;
    // The steps that find candidates and begin their searches come first in FixStep.
    for (const sim::FixTraceEntry& entry : sim::fixTrace()) {
        // The comparison relies on the order of the enumerators: a step added to FixStep before
        // "candidate" would show up in the expected list below.
        if (entry.step <= platform::FixStep::candidate)
            steps.emplace_back(entry.step, entry.element);
    }
    using platform::FixStep;
    // The first three steps come from the notification, the other three from the list of windows.
    // There the sheet is met a second time and noted as "candidateAgain", which means that it is
    // not searched again.
    const std::vector<std::pair<FixStep, std::string>> expected = {
        {FixStep::notified, "sheet"},      {FixStep::windowIsSheet, "sheet"},
        {FixStep::candidate, "sheet"},     {FixStep::windowIsNoFileDialog, "windows[0]"},
        {FixStep::windowIsSheet, "sheet"}, {FixStep::candidateAgain, "sheet"}};
    EXPECT_EQ(steps, expected);
}

// As for the full scan: the windows are the first request, and one that is not answered ends
// the call.
TEST_F(AccessibilityTest, AnApplicationThatDoesNotAnswerCostsOneTimeout) {
    json application = app({sheet(columnBrowser())});
    application["windows"][0]["id"] = "sheet";
    application["unresponsive"] = true;
    // The sheet is named as the notified element, yet the application is asked first, so a silent
    // one is found out before any request goes to the sheet.
    const FixRun run = runFix(application, "sheet");
    EXPECT_FALSE(run.fixed);
    EXPECT_DOUBLE_EQ(sim::now(), 0.25);
    // The third request is the one for the windows. A fourth would mean that the call went on
    // after the timeout, and could wait for another 0.25 s.
    ASSERT_EQ(run.requests.size(), 3u);
    EXPECT_EQ(run.requests[2].element, "application");
    EXPECT_EQ(run.requests[2].result, platform::kAXErrorCannotComplete);
}

struct Fixture {
    const char* file;
    const char* scrollBar;  // "" when nothing is to be written
};

TEST_F(AccessibilityTest, FixesTheRecordedDialogsAndNothingElse) {
    const Fixture fixtures[] = {
        {"save-sheet-column.json", "save-browser-bar"},
        {"open-panel-column.json", "open-browser-bar"},
        {"save-sheet-list.json", ""},
        {"open-panel-list.json", ""},
        // The structure real panels were recorded with: the browser three levels down, its one
        // horizontal scroll bar a direct child of its scroll area.
        {"save-sheet-real.json", "save-bar"},
        {"open-panel-standard-window.json", "open-bar"},
        {"sheet-on-sheet.json", "nested-save-bar"},
        {"save-sheet-collapsed.json", ""},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.file);
        // The loop stays in one test, so the world of the previous recording has to be cleared, or
        // its writes would be counted again below.
        world_.restart();
        const std::string path =
            std::string(TARVELLO_SOURCE_DIR) + "/tests/data/dialogs/" + fixture.file;
        const sim::LoadResult loaded = sim::loadApplicationFile(kPid, path);
        ASSERT_TRUE(loaded) << loaded.error;
        const std::string expected = fixture.scrollBar;
        // An empty name in the table stands for a recording in which nothing may be written, and
        // then the call has to return false as well.
        EXPECT_EQ(fixDialogs(kPid), !expected.empty());
        EXPECT_EQ(writtenElements(), expected.empty() ? std::vector<std::string>()
                                                      : std::vector<std::string>{expected});
        EXPECT_FALSE(fixDialogs(kPid)) << "a later check finds the bar at its edge";
        // Counted after the second call, so a single write in all shows that the second call did
        // not even try.
        EXPECT_EQ(sim::writes().size(), expected.empty() ? 0u : 1u);
        EXPECT_EQ(sim::liveHandles().total(), 0);
    }
}

// An Open panel run application-modal reports a standard window; only its identifier makes it
// a dialog.
TEST_F(AccessibilityTest, AStandardWindowIsADialogOnlyByItsIdentifier) {
    std::ifstream file(std::string(TARVELLO_SOURCE_DIR) +
                       "/tests/data/dialogs/open-panel-standard-window.json");
    nlohmann::json application = nlohmann::json::parse(file);
    // The same recording is fixed in the test above. Taking out only the identifier and getting no
    // write shows that nothing else in it marks the window as a dialog.
    application["windows"][0].erase("identifier");
    load(kPid, application);
    EXPECT_FALSE(fixDialogs(kPid));
    EXPECT_TRUE(sim::writes().empty());
}

}  // namespace
}  // namespace tarvello
