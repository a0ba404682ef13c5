#pragma once

// A capture: what an application shows through the accessibility interface of the parts the
// dialog fix reads, taken element by element, without any text of the application. Written as
// an application object of the element format (tests/data/README.md), it replays on the
// simulated desktop.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/accessibility.h"

namespace tarvello::capture {

struct CaptureLimits {
    // Levels below a window (level 0) whose elements are recorded; the children of the deepest
    // are not. The dialog fix looks 8 levels down, a panel's scroll bars sit 2 below that.
    int depth = 40;
    // A real panel has a few hundred elements; a web view behind it can have many thousands.
    std::size_t elements = 5000;
};

// A read that went wrong in a way a replay must repeat: an error code (kAXErrorNoValue for "no
// value"), or success with a value of another kind than the attribute holds.
struct ReadFault {
    platform::AXError code = platform::kAXErrorSuccess;
    bool wrongType = false;
};
using Faults = std::vector<std::pair<std::string, ReadFault>>;  // attribute → fault, in read order

// Elements name each other by their index in CapturedApplication::elements.
struct CapturedElement {
    std::optional<std::string> role;
    std::optional<std::string> subrole;
    std::optional<std::string> identifier;  // read of windows only
    std::optional<std::string> orientation;
    std::optional<double> value;  // a number only: text is never kept
    std::optional<std::size_t> horizontalScrollBar;
    std::vector<std::size_t> children;
    Faults errors;
    bool destroyed = false;  // every read failed with kAXErrorInvalidUIElement
};

// What the workspace tells of the application, without its name or path: whether Tarvello
// observes an application at all depends on these.
struct WorkspaceFacts {
    int activationPolicy = 0;
    std::optional<std::string> bundleExtension;  // "" for a bundle without one; none: no bundle
};

struct CapturedApplication {
    platform::Pid pid = 0;
    std::optional<WorkspaceFacts> workspace;  // none: not among the running applications
    bool unresponsive = false;
    Faults errors;  // of the application element
    std::vector<std::size_t> windows;
    std::vector<CapturedElement> elements;
    CaptureLimits limits;
    bool depthLimitReached = false;
    bool elementLimitReached = false;
};

// Walks pid's windows breadth-first, so that under the element limit every window keeps its
// upper levels, where dialogs hold their browsers. Sets the messaging timeout of the process
// and of the application to the one the dialog fix uses.
CapturedApplication captureApplication(platform::Pid pid, const CaptureLimits& limits = {});

}  // namespace tarvello::capture
