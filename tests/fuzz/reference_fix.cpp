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

// The candidates met so far in one call: each is fixed the first time only.
class Met {
  public:
    bool first(const Element& candidate) {
        for (const Element& known : met_) {
            if (platform::sameElement(known, candidate)) return false;
        }
        met_.push_back(candidate);
        return true;
    }

  private:
    ElementList met_;
};

// The window if it is a file dialog, then, when asked, its sheets: those not met before.
ElementList candidatesOf(const Element& window, bool withSheets, Met& met) {
    ElementList candidates;
    if (isFileDialog(window) && met.first(window)) candidates.push_back(window);
    if (!withSheets) return candidates;
    for (const Element& child : childrenOf(window)) {
        if (roleOf(child) == "AXSheet" && met.first(child)) candidates.push_back(child);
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

bool fixEach(const ElementList& candidates) {
    bool fixed = false;
    for (const Element& candidate : candidates) {
        if (scrollToRightEdge(candidate)) fixed = true;
    }
    return fixed;
}

// Every window is read before any candidate among them is searched.
bool fixWindows(const ElementList& windows, Met& met) {
    ElementList candidates;
    for (const Element& window : windows) {
        for (const Element& candidate : candidatesOf(window, true, met)) {
            candidates.push_back(candidate);
        }
    }
    return fixEach(candidates);
}

bool among(const Element& element, const ElementList& list) {
    for (const Element& listed : list) {
        if (platform::sameElement(listed, element)) return true;
    }
    return false;
}

Element applicationOf(Pid pid) {
    Element application = platform::createApplication(pid);
    platform::setMessagingTimeout(application, kMessagingTimeout);
    return application;
}

}  // namespace

bool fixDialogs(platform::Pid pid) {
    const platform::Element application = applicationOf(pid);
    platform::Value windows = platform::copyAttributeValue(application, "AXWindows");
    const ElementList* windowList = std::get_if<ElementList>(&windows);
    Met met;
    return windowList && fixWindows(*windowList, met);
}

// The notified element's candidates come first where the full scan reaches them: as one of the
// windows, or as a sheet among the children of its parent, one of the windows.
bool fixDialogsStartingWith(platform::Pid pid, const platform::Element& notified) {
    const platform::Element application = applicationOf(pid);
    platform::Value windows = platform::copyAttributeValue(application, "AXWindows");
    const ElementList* windowList = std::get_if<ElementList>(&windows);
    if (!windowList) return false;
    Met met;
    bool fixed = false;
    if (among(notified, *windowList)) {
        // A sheet alone: its own sheets come with the windows.
        fixed = fixEach(candidatesOf(notified, roleOf(notified) != "AXSheet", met));
    } else if (roleOf(notified) == "AXSheet") {
        platform::Value parent = platform::copyAttributeValue(notified, "AXParent");
        const Element* window = std::get_if<Element>(&parent);
        if (window && among(*window, *windowList) && among(notified, childrenOf(*window))) {
            fixed = fixEach(candidatesOf(notified, false, met));
        }
    }
    return fixWindows(*windowList, met) || fixed;
}

}  // namespace tarvello::reference
