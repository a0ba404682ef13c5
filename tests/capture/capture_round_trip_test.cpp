// A capture of a loaded tree, loaded again, is the same tree for the dialog fix: every fixture,
// with failures injected, captures to a file that captures back to itself, and the fix makes
// the same requests with the same answers on the original and on the replay.

#include <filesystem>
#include <fstream>
#include <functional>

#include "../platform/sim/accessibility_test_support.h"
#include "capture/capture.h"
#include "capture/capture_json.h"
#include "platform/sim/world.h"
#include "watcher/fix_dialogs.h"

namespace tarvello::capture {

using platform::Pid;
namespace {

using nlohmann::json;

using sim::AccessibilityTest;

// Both loads use the same pid, so the pid in the capture cannot make the two texts differ.
constexpr Pid kPid = 5150;

// Calls change on the element and on what is nested in it, parents first. A reference is skipped,
// so a shared element is changed once, at the place where it is written out.
void forEachElement(json& element, const std::function<void(json&)>& change) {
    if (!element.is_object()) return;  // "#id"
    change(element);
    if (element.contains("children")) {
        for (json& child : element["children"]) forEachElement(child, change);
    }
    // A scroll bar may be written out under this key instead of among the children; without this
    // step the injections would miss it.
    if (element.contains("horizontalScrollBar")) {
        forEachElement(element["horizontalScrollBar"], change);
    }
}

// Adds the errors to every element with the role.
std::function<void(json&)> onRole(const std::string& role, const json& errors) {
    // The role and the errors are captured by value because the returned function is kept in
    // kInjections, long after the arguments are gone.
    return [role, errors](json& app) {
        for (json& window : app["windows"]) {
            forEachElement(window, [&](json& element) {
                // An element without a role reads as "" here and matches none of the roles used.
                // update() merges, so errors the fixture already has for other attributes stay.
                if (element.value("role", "") == role) element["errors"].update(errors);
            });
        }
    };
}

struct Injection {
    const char* name;
    std::function<void(json&)> apply;
};

// Each entry runs on every fixture. Where a fixture has no element of the role, the entry changes
// nothing and repeats the plain case.
const Injection kInjections[] = {
    {"as it is", [](json&) {}},
    {"scroll bar values unreadable", onRole("AXScrollBar", {{"AXValue", -25204}})},
    {"scroll bar values of another kind", onRole("AXScrollBar", {{"AXValue", "wrongType"}})},
    {"orientations of another kind", onRole("AXScrollBar", {{"AXOrientation", "wrongType"}})},
    {"no value for the browser's role", onRole("AXBrowser", {{"AXRole", "missing"}})},
    {"outline roles of another kind", onRole("AXOutline", {{"AXRole", "wrongType"}})},
    {"scroll areas' children unreadable", onRole("AXScrollArea", {{"AXChildren", -25204}})},
    {"scroll bar attributes of another kind",
     onRole("AXScrollArea", {{"AXHorizontalScrollBar", "wrongType"}})},
    {"sheets gone", onRole("AXSheet", {{"destroyed", true}})},
    {"groups' subroles unreadable", onRole("AXGroup", {{"AXSubrole", -25211}})},
    {"windows unreadable",
     [](json& app) {
         app["errors"] = {{"AXWindows", -25204}};
     }},
    {"application hangs", [](json& app) { app["unresponsive"] = true; }},
    {"scroll bars at NaN",
     [](json& app) {
         for (json& window : app["windows"]) {
             forEachElement(window, [](json& element) {
                 // JSON has no NaN literal, so the value is an object that names it.
                 if (element.value("role", "") == "AXScrollBar")
                     element["value"] = {{"number", "nan"}};
             });
         }
     }},
};

struct Replay {
    std::string capture;
    std::vector<std::string> requests;  // operation, attribute and result: names differ
    std::vector<std::string> writes;
};

Replay captureThenFix(const json& application) {
    const sim::World world;
    const sim::LoadResult loaded = sim::loadApplication(kPid, application);
    EXPECT_TRUE(loaded) << loaded.error;
    Replay replay{toJsonText(applicationJson(captureApplication(kPid))), {}, {}};
    const sim::JournalMark fixed = sim::journalMark();
    fixDialogs(kPid);
    for (const sim::Request& request : sim::requests(fixed)) {
        replay.requests.push_back(request.operation + " " + request.attribute + " " +
                                  std::to_string(request.result));
    }
    for (const sim::Write& write : sim::writes(fixed)) {
        replay.writes.push_back(std::to_string(write.value) + " " + std::to_string(write.result) +
                                " " + std::to_string(write.previous.value_or(-1)));
    }
    return replay;
}

json fixture(const std::filesystem::path& file) {
    std::ifstream in(file);
    // parse() throws on an empty stream, so a fixture that cannot be opened fails the test.
    return json::parse(in);
}

TEST_F(AccessibilityTest, EveryFixtureCapturesToATreeTheFixReadsAlike) {
    const auto folder = std::filesystem::path(TARVELLO_SOURCE_DIR) / "tests/data/dialogs";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        for (const Injection& injection : kInjections) {
            SCOPED_TRACE(entry.path().filename().string() + ", " + injection.name);
            // Parsed afresh for each injection, because apply changes the tree in place.
            json original = fixture(entry.path());
            injection.apply(original);
            const Replay first = captureThenFix(original);
            // The second round loads what the first one wrote. Equal captures show that nothing is
            // lost in writing and loading; equal requests and writes show that the fix takes the
            // same path through both trees.
            const Replay second = captureThenFix(json::parse(first.capture));
            EXPECT_EQ(second.capture, first.capture);
            EXPECT_EQ(second.requests, first.requests);
            EXPECT_EQ(second.writes, first.writes);
        }
    }
}

}  // namespace
}  // namespace tarvello::capture
