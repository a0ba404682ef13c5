#pragma once

// tarvello-sim --explain: runs the real dialog fix once per application of a capture, an
// element tree or a scenario, and tells what it did, from the steps the fix reported and the
// requests it made.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/fix_trace.h"
#include "platform/sim/accessibility_control.h"

namespace tarvello::simtool {

// A read that failed for a reason other than the element's lacking the attribute.
struct FailedRead {
    std::string element;
    std::string attribute;
    platform::AXError result = platform::kAXErrorSuccess;
};

// One window of the application, and the sheets among its children.
struct WindowTest {
    std::string element;
    platform::FixStep test;  // windowIsSheet … windowIsNoFileDialog
    std::vector<std::string> sheets;
    std::vector<FailedRead> failedReads;  // of the window and of its children, in order
};

struct Candidate {
    std::string kind;    // "window" or "sheet"
    std::string reason;  // "sheet", "identifier" or "subrole"
    std::string element;
    std::optional<int> browserLevel;
    std::string browser;
    std::vector<std::string> pruned;   // lists, outlines and tables not searched below
    std::vector<std::string> deepest;  // elements at the deepest level, not looked into
    int deepestLevel = 0;
    std::vector<std::string> scrollAreas;           // the browser's scroll areas looked into
    std::optional<platform::FixStep> scrollBarHow;  // by attribute or by orientation
    std::string scrollBar;
    std::string scrollBarArea;
    std::optional<double> value;
    platform::FixStep decision = platform::FixStep::noBrowser;
    double outcome = 0.0;                 // the value written, or the error code of the write
    std::vector<FailedRead> failedReads;  // in its search, in order
};

struct ApplicationRun {
    platform::Pid pid = 0;
    platform::AXError windowsRead = platform::kAXErrorSuccess;  // the "AXWindows" request
    // What "AXWindows" read as when it was read: "list", "string", "number", "element", "other".
    std::string windowsValue;
    std::vector<WindowTest> windows;
    std::vector<Candidate> candidates;
    std::vector<sim::Request> requests;
};

struct Explanation {
    std::string error;       // "JSON.PATH: what is wrong" when the file describes no desktop
    bool permission = true;  // whether Tarvello holds the accessibility permission
    std::vector<ApplicationRun> applications;
};

// The document is a scenario (it has "apps", "events" or "permission"), an application object
// as a capture writes it (it has "windows", "unresponsive", "pid", "capture", "bundle" or
// "policy"; pid 1 when it names none), else one window. A scenario's desktop is taken after
// all its events.
Explanation explain(const nlohmann::json& document);

// Why a window with this test is a candidate: "sheet", "identifier" or "subrole"; `otherwise`
// for one that is no file dialog.
const char* reasonOf(platform::FixStep test, const char* otherwise = "");

void printExplanation(const Explanation& explanation, std::ostream& out);
nlohmann::json explanationJson(const Explanation& explanation);

}  // namespace tarvello::simtool
