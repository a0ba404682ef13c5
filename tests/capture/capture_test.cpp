#include <filesystem>
#include <fstream>
#include <set>

#include "../platform/sim/accessibility_test_support.h"
#include "capture/capture.h"
#include "capture/capture_json.h"
#include "explain/explain.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/workspace_control.h"
#include "platform/sim/world.h"
#include "tell/run_and_tell.h"

namespace tarvello::capture {

using platform::Pid;
namespace {

using nlohmann::json;
using sim::AccessibilityTest;

// The expected text of the first test spells this number out.
constexpr Pid kPid = 6060;

// Without limits given, the defaults apply, which the first test shows as depth 40 and 5000
// elements.
std::string captured(const json& application, const CaptureLimits& limits = {}) {
    const sim::LoadResult loaded = sim::loadApplication(kPid, application);
    EXPECT_TRUE(loaded) << loaded.error;
    return toJsonText(applicationJson(captureApplication(kPid, limits)));
}

TEST_F(AccessibilityTest, WritesEachElementOnceAndReferencesTheRest) {
    // The sheet is reached both as a child and as a window, and the bar both as an attribute and
    // as a child. The second scroll area has its bar only under the attribute.
    const json application = json::parse(R"({"windows": [
      {"id": "doc", "role": "AXWindow", "identifier": "document-1", "children": [
        {"id": "sheet", "role": "AXSheet", "children": [
          {"role": "AXBrowser", "children": [
            {"role": "AXScrollArea", "horizontalScrollBar": "#bar", "children": [
              {"id": "bar", "role": "AXScrollBar", "orientation": "AXHorizontalOrientation",
               "value": 0.25}]},
            {"role": "AXScrollArea",
             "horizontalScrollBar": {"role": "AXScrollBar", "value": {"number": "nan"}}}]}]},
        {"role": "AXButton",
         "errors": {"AXRole": "wrongType", "AXSubrole": -25204, "AXChildren": "missing"}},
        {"role": "AXGroup", "errors": {"destroyed": true}}]},
      "#sheet"]})");
    // Nine elements are counted, since "#bar" and "#sheet" add none. Only an element that is
    // referred to keeps an id, and a new one made from its role: "doc" loses its id, while "sheet"
    // becomes "sheet-1". A reference may stand before its element, as "#scrollbar-1" does. A role
    // of the wrong type is written as "", and a destroyed element has no role at all.
    EXPECT_EQ(captured(application), R"({
  "capture": {"elements": 9, "depthLimit": 40, "elementLimit": 5000},
  "pid": 6060,
  "windows": [
    {
      "role": "AXWindow",
      "identifier": "document-1",
      "children": [
        {
          "id": "sheet-1",
          "role": "AXSheet",
          "children": [
            {
              "role": "AXBrowser",
              "children": [
                {
                  "role": "AXScrollArea",
                  "horizontalScrollBar": "#scrollbar-1",
                  "children": [
                    {"id": "scrollbar-1", "role": "AXScrollBar", "orientation": "AXHorizontalOrientation", "value": 0.25}
                  ]
                },
                {
                  "role": "AXScrollArea",
                  "horizontalScrollBar": {"role": "AXScrollBar", "value": {"number": "nan"}}
                }
              ]
            }
          ]
        },
        {"role": "", "errors": {"AXRole": "wrongType", "AXSubrole": -25204, "AXChildren": "missing"}},
        {"errors": {"destroyed": true}}
      ]
    },
    "#sheet-1"
  ]
}
)");
}

TEST_F(AccessibilityTest, NoTextOfTheApplicationIsWrittenOrAskedFor) {
    // Text sits in each place it could leak from: values, identifiers of elements that are not
    // windows, and a scroll bar whose value is a string where a number belongs.
    const json application = json::parse(R"({"windows": [
      {"role": "AXWindow", "identifier": "save-panel", "children": [
        {"role": "AXTextField", "value": "Tax return 2025.pdf", "identifier": "name-field"},
        {"role": "AXOutline", "children": [
          {"role": "AXRow", "identifier": "row-/Users/robin/Medical", "children": [
            {"role": "AXStaticText", "value": "Medical"}]}]},
        {"role": "AXScrollBar", "orientation": "AXHorizontalOrientation", "value": "Letters"},
        {"role": "AXPopUpButton", "value": "robin's iMac"}]}]})");
    const std::string text = captured(application);
    for (const char* secret :
         {"Tax return", "name-field", "robin", "Medical", "Letters", "iMac", ".pdf"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
    }
    // A window's identifier is the application developer's name for it, and the one thing that
    // shows why a dialog was taken for one or not.
    EXPECT_NE(text.find("\"identifier\": \"save-panel\""), std::string::npos);
    // Three elements have an identifier but only the window's is read, so the others are not even
    // asked for, rather than read and then dropped.
    int identifierReads = 0;
    for (const sim::Request& request : sim::requests()) {
        identifierReads += request.attribute == "AXIdentifier";
    }
    EXPECT_EQ(identifierReads, 1);
}

// Returns levels + 1 nested groups: chain(0) is a single group, and chain(5) has six, the deepest
// at depth 5.
json chain(int levels) {
    json element = {{"role", "AXGroup"}};
    for (int level = 0; level < levels; ++level) {
        element = {{"role", "AXGroup"}, {"children", {element}}};
    }
    return element;
}

struct LimitCase {
    const char* name;
    json windows;
    CaptureLimits limits;
    std::size_t elements;
    json reached;  // the note's "limitsReached", null when none was
};

TEST_F(AccessibilityTest, LimitsBoundTheWalkAndTheFileSaysWhichWasReached) {
    const json twoWindows = {{{"role", "AXWindow"}, {"children", {chain(2), chain(2)}}},
                             {{"role", "AXWindow"}}};
    // The limits are depth, then elements. A limit is noted only when it cuts something off.
    // chain(5) has six elements at depths 0 to 5: depth limit 3 keeps four and is noted, while
    // depth limit 5 keeps all six and is not. In the same way element limit 4 cuts chain(5), but
    // chain(3) fits it exactly.
    const LimitCase cases[] = {
        {"deeper than the depth limit", {chain(5)}, {3, 100}, 4, {"depth"}},
        {"as deep as the depth limit", {chain(5)}, {5, 100}, 6, nullptr},
        {"more elements than the limit", {chain(5)}, {40, 4}, 4, {"elements"}},
        {"as many elements as the limit", {chain(3)}, {40, 4}, 4, nullptr},
        {"both", twoWindows, {1, 3}, 3, {"depth", "elements"}},
    };
    for (const LimitCase& test : cases) {
        SCOPED_TRACE(test.name);
        world_.restart();
        const json note =
            json::parse(captured({{"windows", test.windows}}, test.limits))["capture"];
        EXPECT_EQ(note["elements"], test.elements);
        // A note without the key gives null here, which is what the cases that reach no limit
        // expect.
        EXPECT_EQ(note.value("limitsReached", json()), test.reached);
    }
}

TEST_F(AccessibilityTest, UnderTheElementLimitEveryWindowKeepsItsUpperLevels) {
    // The first window alone has eleven elements. A walk that finished it before the second would
    // spend all four on it; level by level, the four are the two windows and one child of each.
    load(kPid, {{"windows", {chain(10), {{"role", "AXWindow"}, {"children", {chain(0)}}}}}});
    const CapturedApplication capture = captureApplication(kPid, {40, 4});
    ASSERT_EQ(capture.windows.size(), 2u);
    // The capture's windows are indices into its elements, not elements themselves.
    EXPECT_EQ(capture.elements[capture.windows[1]].children.size(), 1u);
}

TEST_F(AccessibilityTest, AHungApplicationCostsTwoTimeoutsAndIsWrittenAsUnresponsive) {
    load(kPid, {{"windows", {chain(2)}}, {"unresponsive", true}});
    const CapturedApplication hung = captureApplication(kPid);
    EXPECT_TRUE(hung.unresponsive);
    EXPECT_TRUE(hung.elements.empty());
    // Two requests time out after 0.25 seconds each, 0.5 in all. The walk then gives up instead of
    // waiting again for each further attribute.
    EXPECT_FLOAT_EQ(sim::now(), 0.5);
    EXPECT_EQ(sim::systemWideMessagingTimeout(), 0.25f);
    EXPECT_EQ(sim::messagingTimeout(kPid), 0.25f);
    EXPECT_EQ(json::parse(toJsonText(applicationJson(hung)))["unresponsive"], true);

    // An error answer is not a hang: the application did reply, so the error is written under its
    // attribute and unresponsive stays false.
    load(kPid, {{"windows", {chain(2)}}, {"errors", {{"AXWindows", -25204}}}});
    const CapturedApplication failed = captureApplication(kPid);
    EXPECT_FALSE(failed.unresponsive);
    EXPECT_EQ(json::parse(toJsonText(applicationJson(failed)))["errors"],
              json({{"AXWindows", -25204}}));
}

// --explain refuses keys it does not know, so it must know every key a capture can hold.
TEST_F(AccessibilityTest, EveryKeyACaptureWritesIsExplained) {
    struct Case {
        const char* name;
        json application;
        CaptureLimits limits;
    };
    // Each case brings keys that the others lack: the first "windows", the second "unresponsive",
    // the third "errors".
    const Case cases[] = {
        {"a running application cut at the depth limit", {{"windows", {chain(3)}}}, {1, 100}},
        {"a hung application", {{"windows", {chain(1)}}, {"unresponsive", true}}, {}},
        {"unreadable windows", {{"errors", {{"AXWindows", -25204}}}}, {}},
    };
    std::set<std::string> written;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        world_.restart();
        // "bundle" and "policy" come from this entry; the first test sets none, and its expected
        // text has neither key.
        sim::setRunningApplications({{kPid, "/Applications/Notes.app", 0, "Notes"}});
        const json capture = json::parse(captured(test.application, test.limits));
        // Only the top-level keys are collected; explain() below gets the whole capture.
        for (const auto& [key, value] : capture.items()) written.insert(key);
        EXPECT_EQ(simtool::explain(capture).error, "") << capture;
    }
    // The exact set also guards the cases themselves: if one stopped producing its key, the check
    // above would pass without having tested it.
    EXPECT_EQ(written, std::set<std::string>({"bundle", "capture", "errors", "pid", "policy",
                                              "unresponsive", "windows"}));
}

json fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(TARVELLO_SOURCE_DIR) / "tests/data/dialogs" / name);
    return json::parse(in);
}

struct ScenarioCase {
    const char* fixture;
    // The key under which the scenario's first event holds the dialog: "sheet" for one attached to
    // a window, "open" for a panel that is a window of its own.
    const char* action;
    json fields;  // of the action, besides the element
};

TEST_F(AccessibilityTest, AScenarioReplaysTheMomentTheDialogAppeared) {
    const ScenarioCase cases[] = {
        {"save-sheet-column.json", "sheet", {{"window", 0}, {"alsoWindowCreated", true}}},
        {"open-panel-column.json", "open", json::object()},
    };
    for (const ScenarioCase& test : cases) {
        SCOPED_TRACE(test.fixture);
        world_.restart();
        load(kPid, fixture(test.fixture));
        // Both the user's folder and the application's name appear in this entry, and neither may
        // reach the scenario.
        sim::setRunningApplications({{kPid, "/Users/robin/Applications/Finder.app", 0, "Finder"}});
        const std::string text = toJsonText(scenarioJson(captureApplication(kPid)));
        EXPECT_EQ(text.find("robin"), std::string::npos);
        EXPECT_EQ(text.find("Finder"), std::string::npos);
        const json scenario = json::parse(text);
        const json& action = scenario["events"][0][test.action];
        for (const auto& [key, value] : test.fields.items()) EXPECT_EQ(action[key], value) << key;

        // The scenario text is all that the run gets, so a write here proves that the capture kept
        // everything the fix needs to find the scroll bar.
        const simtool::RunResult run = simtool::runScenario(scenario, {}, "capture", nullptr);
        ASSERT_EQ(run.error, "");
        // Checked with ASSERT because the next lines index the first write.
        ASSERT_EQ(run.report["writes"].size(), 1u) << run.report["writes"];
        EXPECT_EQ(run.report["writes"][0]["at"], 1.05);
        EXPECT_EQ(run.report["writes"][0]["result"], 0);
        // The single write succeeded and the program instance in the run counted it as one fix.
        EXPECT_EQ(run.report["instances"][0]["fixedCount"], 1);
    }
}

}  // namespace
}  // namespace tarvello::capture
