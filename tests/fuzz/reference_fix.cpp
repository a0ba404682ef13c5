#include "reference_fix.h"

#include <string>
#include <variant>

namespace tarvello::reference {

namespace {

using platform::Element;
using platform::ElementList;
using platform::Pid;

constexpr float kMessagingTimeout = 0.25f;
// The identifiers AppKit gives its Open and Save panels.
constexpr const char* kOpenPanelMarker = "open-panel";
constexpr const char* kSavePanelMarker = "save-panel";
// Children are read down to this depth; an element one level deeper is only tested itself.
constexpr int kDeepestSearchedLevel = 7;

bool isFileDialog(const Element& element);
Element findBrowser(const Element& element, int depth);
Element horizontalScrollBar(const Element& browser);
std::string roleOf(const Element& element);
ElementList childrenOf(const Element& element);

std::string stringOf(const Element& element, const std::string& attribute) {
    platform::Value value = platform::copyAttributeValue(element, attribute);
    const std::string* text = std::get_if<std::string>(&value);
    return text ? *text : std::string();
}

bool isHorizontalScrollBar(const Element& element) {
    return roleOf(element) == "AXScrollBar" &&
           stringOf(element, "AXOrientation") == "AXHorizontalOrientation";
}

// Collects the file dialogs among the windows and every window's sheets, in order.
ElementList candidatesAmong(const ElementList& windows) {
    ElementList candidates;
    for (const Element& window : windows) {
        if (isFileDialog(window)) candidates.push_back(window);
        for (const Element& child : childrenOf(window)) {
            if (roleOf(child) == "AXSheet") candidates.push_back(child);
        }
    }
    return candidates;
}

// True when the candidate's browser was scrolled to its right edge by this call.
bool scrollToRightEdge(const Element& candidate) {
    Element browser = findBrowser(candidate, 0);
    if (!browser) return false;
    Element bar = horizontalScrollBar(browser);
    if (!bar) return false;
    platform::Value value = platform::copyAttributeValue(bar, "AXValue");
    const double* position = std::get_if<double>(&value);
    // A NaN compares false, so it is left alone like a bar already at its edge.
    if (!position || !(*position < 0.999)) return false;
    return platform::setAttributeValue(bar, "AXValue", 1.0) == platform::kAXErrorSuccess;
}

bool isFileDialog(const Element& element) {
    if (roleOf(element) == "AXSheet") return true;
    const std::string identifier = stringOf(element, "AXIdentifier");
    if (identifier.find(kOpenPanelMarker) != std::string::npos ||
        identifier.find(kSavePanelMarker) != std::string::npos) {
        return true;
    }
    return stringOf(element, "AXSubrole") == "AXDialog";
}

Element findBrowser(const Element& element, int depth) {
    const std::string role = roleOf(element);
    if (role == "AXBrowser") return element;
    if (depth > kDeepestSearchedLevel) return {};
    if (role == "AXList" || role == "AXOutline" || role == "AXTable") return {};
    for (const Element& child : childrenOf(element)) {
        Element browser = findBrowser(child, depth + 1);
        if (browser) return browser;
    }
    return {};
}

Element horizontalScrollBar(const Element& browser) {
    for (const Element& area : childrenOf(browser)) {
        if (roleOf(area) != "AXScrollArea") continue;
        platform::Value attribute = platform::copyAttributeValue(area, "AXHorizontalScrollBar");
        if (Element* bar = std::get_if<Element>(&attribute)) return std::move(*bar);
        for (const Element& child : childrenOf(area)) {
            if (isHorizontalScrollBar(child)) return child;
        }
    }
    return {};
}

std::string roleOf(const Element& element) {
    return stringOf(element, "AXRole");
}

ElementList childrenOf(const Element& element) {
    platform::Value value = platform::copyAttributeValue(element, "AXChildren");
    ElementList* children = std::get_if<ElementList>(&value);
    return children ? std::move(*children) : ElementList();
}

}  // namespace

bool fixDialogs(Pid pid) {
    Element application = platform::createApplication(pid);
    platform::setMessagingTimeout(application, kMessagingTimeout);
    platform::Value windows = platform::copyAttributeValue(application, "AXWindows");
    const ElementList* windowList = std::get_if<ElementList>(&windows);
    if (!windowList) return false;
    bool fixed = false;
    for (const Element& candidate : candidatesAmong(*windowList)) {
        if (scrollToRightEdge(candidate)) fixed = true;
    }
    return fixed;
}

}  // namespace tarvello::reference
