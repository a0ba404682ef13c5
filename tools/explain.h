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

using platform::Pid;

// One window of the application, and the sheets among its children.
struct WindowTest {
    std::string element;
    platform::FixStep test;  // windowIsSheet … windowIsNoFileDialog
    std::vector<std::string> sheets;
};

struct Candidate {
    std::string kind;    // "window" or "sheet"
    std::string reason;  // "sheet", "identifier" or "subrole"
    std::string element;
    bool notified = false;  // the element a notification named, or one of its sheets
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
    double outcome = 0.0;  // the value written, or the error code of the write
};

struct ApplicationRun {
    Pid pid = 0;
    platform::AXError windowsRead = platform::kAXErrorSuccess;  // the "AXWindows" request
    std::vector<WindowTest> windows;
    std::vector<Candidate> candidates;
    std::vector<sim::Request> requests;
};

struct Explanation {
    std::string error;  // "JSON.PATH: what is wrong" when the file describes no desktop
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
