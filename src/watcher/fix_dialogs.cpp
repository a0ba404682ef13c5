#include "watcher/fix_dialogs.h"

#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <variant>

#include "platform/fix_trace.h"

namespace tarvello {

using platform::FixStep;
using platform::traceFix;

namespace {

// The identifiers AppKit gives its Open and Save panels.
constexpr const char* kOpenPanelMarker = "open-panel";
constexpr const char* kSavePanelMarker = "save-panel";
// Children are read down to this depth; an element one level deeper is only tested itself.
constexpr int kDeepestSearchedLevel = 7;

// The answers one fixDialogs call has had. Each read is a round trip to the application, and
// the search meets many elements more than once (a sheet is both a window and its window's
// child, every role is asked by more than one step), so each attribute of an element is asked
// once and every later use takes that first answer, a failure included. It holds element
// handles, so it lives only as long as the call.
class Answers {
  public:
    const platform::Value& read(const Element& element, const std::string& attribute);

  private:
    std::unordered_map<Element, std::map<std::string, platform::Value>, platform::ElementHash,
                       platform::SameElement>
        values_;
};

std::string stringOf(Answers& answers, const Element& element, const std::string& attribute) {
    const std::string* text = std::get_if<std::string>(&answers.read(element, attribute));
    return text ? *text : std::string();
}

const platform::Value& Answers::read(const Element& element, const std::string& attribute) {
    std::map<std::string, platform::Value>& known = values_[element];
    auto found = known.find(attribute);
    if (found == known.end()) {
        found = known.emplace(attribute, platform::copyAttributeValue(element, attribute)).first;
    }
    return found->second;
}

// "AXRole" when it reads as a string, else "".
std::string roleOf(Answers& answers, const Element& element) {
    return stringOf(answers, element, "AXRole");
}

// "AXChildren" when it reads as a list of elements, else an empty list.
const ElementList& childrenOf(Answers& answers, const Element& element) {
    static const ElementList none;
    const ElementList* children = std::get_if<ElementList>(&answers.read(element, "AXChildren"));
    return children ? *children : none;
}

bool isHorizontalScrollBar(Answers& answers, const Element& element) {
    return roleOf(answers, element) == "AXScrollBar" &&
           stringOf(answers, element, "AXOrientation") == "AXHorizontalOrientation";
}

// Which test makes the element a file dialog, in the order they are made.
FixStep fileDialogTest(Answers& answers, const Element& element) {
    if (roleOf(answers, element) == "AXSheet") return FixStep::windowIsSheet;
    const std::string identifier = stringOf(answers, element, "AXIdentifier");
    if (identifier.find(kOpenPanelMarker) != std::string::npos ||
        identifier.find(kSavePanelMarker) != std::string::npos) {
        return FixStep::windowHasPanelIdentifier;
    }
    return stringOf(answers, element, "AXSubrole") == "AXDialog" ? FixStep::windowIsDialog
                                                                 : FixStep::windowIsNoFileDialog;
}

// Collects the file dialogs among the windows and every window's sheets, in order.
ElementList candidatesAmong(Answers& answers, const ElementList& windows) {
    ElementList candidates;
    for (const Element& window : windows) {
        const FixStep test = fileDialogTest(answers, window);
        traceFix(test, window);
        if (test != FixStep::windowIsNoFileDialog) candidates.push_back(window);
        for (const Element& child : childrenOf(answers, window)) {
            if (roleOf(answers, child) != "AXSheet") continue;
            traceFix(FixStep::sheetOfWindow, child);
            candidates.push_back(child);
        }
    }
    return candidates;
}

// Writes the right edge unless the bar's value is there already or is no number; true when
// the write took.
bool moveToRightEdge(const Element& bar, const platform::Value& value) {
    const double* position = std::get_if<double>(&value);
    if (!position) {
        traceFix(FixStep::noValue, bar);
        return false;
    }
    traceFix(FixStep::value, bar, *position);
    // A NaN compares false, so it is left alone like a bar already at its edge.
    if (!(*position < 0.999)) {
        traceFix(std::isnan(*position) ? FixStep::notANumber : FixStep::atEdge, bar);
        return false;
    }
    const platform::AXError result = platform::setAttributeValue(bar, "AXValue", 1.0);
    traceFix(result == platform::kAXErrorSuccess ? FixStep::written : FixStep::writeFailed, bar,
             result == platform::kAXErrorSuccess ? 1.0 : result);
    return result == platform::kAXErrorSuccess;
}

// The first "AXBrowser" at or below element, searched depth-first; empty when there is none.
Element findBrowser(Answers& answers, const Element& element, int depth) {
    const std::string role = roleOf(answers, element);
    if (role == "AXBrowser") {
        traceFix(FixStep::browser, element, depth);
        return element;
    }
    if (depth > kDeepestSearchedLevel) {
        traceFix(FixStep::deepestLevel, element, depth);
        return {};
    }
    if (role == "AXList" || role == "AXOutline" || role == "AXTable") {
        traceFix(FixStep::pruned, element);
        return {};
    }
    for (const Element& child : childrenOf(answers, element)) {
        Element browser = findBrowser(answers, child, depth + 1);
        if (browser) return browser;
    }
    return {};
}

// The browser's horizontal scroll bar; empty when there is none.
Element horizontalScrollBar(Answers& answers, const Element& browser) {
    for (const Element& area : childrenOf(answers, browser)) {
        if (roleOf(answers, area) != "AXScrollArea") continue;
        traceFix(FixStep::scrollArea, area);
        const platform::Value& attribute = answers.read(area, "AXHorizontalScrollBar");
        if (const Element* bar = std::get_if<Element>(&attribute)) {
            traceFix(FixStep::scrollBarByAttribute, *bar);
            return *bar;
        }
        for (const Element& child : childrenOf(answers, area)) {
            if (!isHorizontalScrollBar(answers, child)) continue;
            traceFix(FixStep::scrollBarByOrientation, child);
            return child;
        }
    }
    return {};
}

// True when the candidate's browser was scrolled to its right edge by this call.
bool scrollToRightEdge(Answers& answers, const Element& candidate) {
    traceFix(FixStep::candidate, candidate);
    Element browser = findBrowser(answers, candidate, 0);
    if (!browser) {
        traceFix(FixStep::noBrowser, candidate);
        return false;
    }
    Element bar = horizontalScrollBar(answers, browser);
    if (!bar) {
        traceFix(FixStep::noScrollBar, browser);
        return false;
    }
    // Asked afresh each time: an earlier candidate of this call may be the same dialog and
    // have just written it.
    return moveToRightEdge(bar, platform::copyAttributeValue(bar, "AXValue"));
}

}  // namespace

bool fixDialogs(Pid pid) {
    Element application = platform::createApplication(pid);
    platform::setMessagingTimeout(application, kMessagingTimeout);
    platform::Value windows = platform::copyAttributeValue(application, "AXWindows");
    const ElementList* windowList = std::get_if<ElementList>(&windows);
    if (!windowList) return false;
    Answers answers;
    bool fixed = false;
    for (const Element& candidate : candidatesAmong(answers, *windowList)) {
        if (scrollToRightEdge(answers, candidate)) fixed = true;
    }
    return fixed;
}

}  // namespace tarvello
