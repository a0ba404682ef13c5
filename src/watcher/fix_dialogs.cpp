#include "watcher/fix_dialogs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "platform/fix_trace.h"

namespace tarvello {

using platform::Element;
using platform::ElementList;
using platform::Pid;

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

using ElementSet = std::unordered_set<Element, platform::ElementHash, platform::SameElement>;

// One call of the fix: its answers, the candidates it has met, and where its browser search has
// already come up empty.
class DialogFix {
  public:
    explicit DialogFix(Pid pid) : application_(platform::createApplication(pid)) {
        platform::setMessagingTimeout(application_, platform::kMessagingTimeout);
    }
    // One call's state: a copy would be a second call that shares none of it.
    DialogFix(const DialogFix&) = delete;
    DialogFix& operator=(const DialogFix&) = delete;

    // Reads the windows, then fixes first what the notified element is or holds, where the full
    // scan reaches it: a window among the windows with its sheets, a sheet among the windows, or
    // a sheet among the children of its parent, one of the windows. Then the windows' other
    // candidates. The writes and the result are the full scan's, only sooner; a notified window
    // costs no request of its own, a sheet below a window its "AXParent", and an element the
    // full scan does not reach the reads that tell so.
    bool fixStartingWith(const Element& notified) {
        const platform::Value windows = platform::copyAttributeValue(application_, "AXWindows");
        const ElementList* windowList = std::get_if<ElementList>(&windows);
        if (!windowList) return false;
        bool fixedFirst = false;
        if (const std::optional<bool> isWindow = reachedAs(notified, *windowList)) {
            traceFix(FixStep::notified, notified);
            // A sheet first alone: any sheets of its own wait for the windows.
            fixedFirst = fixEach(candidatesOf(notified, *isWindow && !isSheet(notified)));
        }
        return fixWindows(*windowList) || fixedFirst;
    }

    // Reads every window first and then fixes the candidates among them not fixed before.
    bool fixWindows() {
        const platform::Value windows = platform::copyAttributeValue(application_, "AXWindows");
        const ElementList* windowList = std::get_if<ElementList>(&windows);
        return windowList && fixWindows(*windowList);
    }

  private:
    bool isSheet(const Element& element) { return roleOf(answers_, element) == "AXSheet"; }

    bool fixWindows(const ElementList& windows) {
        ElementList candidates;
        for (const Element& window : windows) {
            for (Element& candidate : candidatesOf(window))
                candidates.push_back(std::move(candidate));
        }
        return fixEach(candidates);
    }

    // How the full scan reaches the element: true as one of the windows, false as a sheet among
    // its parent window's children; nothing when it does not.
    std::optional<bool> reachedAs(const Element& element, const ElementList& windows) {
        const auto among = [](const Element& wanted, const ElementList& list) {
            return std::any_of(list.begin(), list.end(), [&wanted](const Element& listed) {
                return platform::sameElement(listed, wanted);
            });
        };
        if (among(element, windows)) return true;
        if (!isSheet(element)) return std::nullopt;
        const Element* parent = std::get_if<Element>(&answers_.read(element, "AXParent"));
        if (parent && among(*parent, windows) && among(element, childrenOf(answers_, *parent))) {
            return false;
        }
        return std::nullopt;
    }

    // The window if it is a file dialog, then its sheets unless told not to look; each
    // candidate only the first time the call meets it, so a sheet that is both a window and its
    // window's child is fixed once.
    ElementList candidatesOf(const Element& window, bool withSheets = true) {
        ElementList candidates;
        const auto add = [&](const Element& candidate) {
            if (met_.insert(candidate).second) {
                candidates.push_back(candidate);
            } else {
                traceFix(FixStep::candidateAgain, candidate);
            }
        };
        const FixStep test = fileDialogTest(answers_, window);
        traceFix(test, window);
        if (test != FixStep::windowIsNoFileDialog) add(window);
        if (!withSheets) return candidates;
        for (const Element& child : childrenOf(answers_, window)) {
            if (!isSheet(child)) continue;
            traceFix(FixStep::sheetOfWindow, child);
            add(child);
        }
        return candidates;
    }

    bool fixEach(const ElementList& candidates) {
        bool fixed = false;
        for (const Element& candidate : candidates) {
            if (scrollToRightEdge(candidate)) fixed = true;
        }
        return fixed;
    }

    // True when the candidate's browser was scrolled to its right edge by this call.
    bool scrollToRightEdge(const Element& candidate) {
        traceFix(FixStep::candidate, candidate);
        Element browser = findBrowser(candidate, 0);
        if (!browser) {
            traceFix(FixStep::noBrowser, candidate);
            return false;
        }
        Element bar = horizontalScrollBar(browser);
        if (!bar) {
            traceFix(FixStep::noScrollBar, browser);
            return false;
        }
        // Asked afresh each time: an earlier candidate of this call may share the browser and
        // have just written it.
        return moveToRightEdge(bar, platform::copyAttributeValue(bar, "AXValue"));
    }

    // The first "AXBrowser" at or below element, searched depth-first; empty when there is none.
    // An element whose search came up empty from some level comes up empty again from there or
    // deeper, so an application that lists an element in several places, or an ancestor among
    // its children, costs a search per element and level at most, not one per path.
    Element findBrowser(const Element& element, int depth) {
        const auto known = emptyFrom_.find(element);
        if (known != emptyFrom_.end() && known->second <= depth) return {};
        Element browser = browserAt(element, depth);
        if (!browser) {
            int& level = emptyFrom_.try_emplace(element, depth).first->second;
            level = std::min(level, depth);
        }
        return browser;
    }

    Element browserAt(const Element& element, int depth) {
        const std::string role = roleOf(answers_, element);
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
        for (const Element& child : childrenOf(answers_, element)) {
            Element browser = findBrowser(child, depth + 1);
            if (browser) return browser;
        }
        return {};
    }

    // The browser's horizontal scroll bar; empty when there is none. A scroll area listed twice
    // is looked into once.
    Element horizontalScrollBar(const Element& browser) {
        ElementSet seen;
        for (const Element& area : childrenOf(answers_, browser)) {
            if (roleOf(answers_, area) != "AXScrollArea" || !seen.insert(area).second) continue;
            traceFix(FixStep::scrollArea, area);
            const platform::Value& attribute = answers_.read(area, "AXHorizontalScrollBar");
            if (const Element* bar = std::get_if<Element>(&attribute)) {
                traceFix(FixStep::scrollBarByAttribute, *bar);
                return *bar;
            }
            for (const Element& child : childrenOf(answers_, area)) {
                if (!isHorizontalScrollBar(answers_, child)) continue;
                traceFix(FixStep::scrollBarByOrientation, child);
                return child;
            }
        }
        return {};
    }

    Element application_;
    Answers answers_;
    ElementSet met_;
    std::unordered_map<Element, int, platform::ElementHash, platform::SameElement> emptyFrom_;
};

}  // namespace

bool fixDialogs(Pid pid) {
    return DialogFix(pid).fixWindows();
}

bool fixDialogsStartingWith(Pid pid, const Element& notified) {
    return DialogFix(pid).fixStartingWith(notified);
}

}  // namespace tarvello
