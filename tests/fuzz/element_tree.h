#pragma once

// The element tree a fuzz input stands for, its byte encoding (tests/fuzz/README.md) and its
// JSON form for the simulated accessibility layer. Elements are numbered; children and scroll
// bars name elements by number, so one element can sit in several places and children can lead
// back up to an ancestor.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sim/accessibility_control.h"

namespace tarvello::fuzz {

using Bytes = std::vector<std::uint8_t>;
// An "AXValue" as stored: a number, or a string (a value of the wrong kind).
using StoredValue = std::variant<double, std::string>;
// "AXHorizontalScrollBar" as stored: none, a number (the wrong kind), or an element.
struct NoScrollBar {};
using StoredScrollBar = std::variant<NoScrollBar, double, std::size_t>;

struct TreeElement {
    std::optional<std::string> role;
    std::optional<std::string> subrole;
    std::optional<std::string> identifier;
    std::optional<std::string> orientation;
    std::optional<StoredValue> value;
    StoredScrollBar scrollBar;
    std::vector<std::size_t> children;
    std::map<std::string, sim::Fault> faults;  // attribute → how reading it fails
    platform::AXError writeError = platform::kAXErrorSuccess;
    bool destroyed = false;
};

struct Tree {
    bool noApplication = false;  // the pid names no application at all
    bool unresponsive = false;
    std::optional<sim::Fault> windowsFault;  // of the application element's "AXWindows"
    std::vector<TreeElement> elements;
    std::vector<std::size_t> windows;
    // Only the differential target applies these two: the permission was withdrawn before the
    // call; the application answers at this pace, and opened a window just before the call.
    bool permissionWithdrawn = false;
    std::optional<sim::Pace> pace;
};

// A fault byte: 0 none, then every error code of the accessibility layer, then a value of the
// wrong kind, over and over.
std::optional<sim::Fault> faultOf(std::uint8_t byte);
// Every byte string decodes to a tree that loads; bytes past the end read as 0.
Tree decode(const std::uint8_t* data, std::size_t size);
// The bytes that decode to the tree; strings and numbers outside the encoding's tables become
// an entry of the same meaning to the dialog fix.
Bytes encode(const Tree& tree);

// The application in the form sim::loadApplication reads; element i has the id elementId(i).
nlohmann::json toJson(const Tree& tree);
std::string elementId(std::size_t index);
// The tree of an application in that JSON form (tests/data/README.md); "" or why it cannot be.
std::string fromJson(const nlohmann::json& application, Tree* tree);

}  // namespace tarvello::fuzz
