#include <deque>
#include <unordered_map>

#include "capture/capture.h"
#include "platform/accessibility.h"
#include "platform/workspace.h"

namespace tarvello::capture {

using platform::AXError;
using platform::Pid;

namespace {

using platform::Element;
using platform::ElementList;
using platform::Value;

// One element being read, and where its answers go.
struct Reading {
    const Element& element;
    CapturedElement& captured;
    int reads = 0;
    int invalid = 0;
};

// How a read went: the fault to record, if any. An attribute the element does not have is what
// a replay gives for one left out, so it is no fault.
template <typename Expected>
std::optional<ReadFault> faultOf(AXError code, const Value& value) {
    if (code == platform::kAXErrorAttributeUnsupported) return std::nullopt;
    if (code != platform::kAXErrorSuccess) return ReadFault{code, false};
    if (std::holds_alternative<platform::Absent>(value)) {
        return ReadFault{platform::kAXErrorNoValue, false};
    }
    if (!std::holds_alternative<Expected>(value)) return ReadFault{0, true};
    return std::nullopt;
}

// The extension of the path's last component, as NSURL's pathExtension gives it.
std::string extensionOf(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string name = path.substr(path.rfind('/') + 1);
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

std::optional<WorkspaceFacts> workspaceFacts(Pid pid) {
    for (const platform::RunningApplication& running : platform::runningApplications()) {
        if (running.processIdentifier != pid) continue;
        WorkspaceFacts facts{running.activationPolicy, std::nullopt};
        if (running.bundleURLPath) facts.bundleExtension = extensionOf(*running.bundleURLPath);
        return facts;
    }
    return std::nullopt;
}

class Walk {
  public:
    Walk(Pid pid, const CaptureLimits& limits) {
        capture_.pid = pid;
        capture_.workspace = workspaceFacts(pid);
        capture_.limits = limits;
    }

    CapturedApplication run() {
        platform::setMessagingTimeout(platform::createSystemWide(), platform::kMessagingTimeout);
        const Element application = platform::createApplication(capture_.pid);
        platform::setMessagingTimeout(application, platform::kMessagingTimeout);
        Value windows;
        const AXError code = platform::copyAttributeValue(application, "AXWindows", &windows);
        if (code == platform::kAXErrorCannotComplete && answersNothing(application)) {
            capture_.unresponsive = true;
            return std::move(capture_);
        }
        if (auto fault = faultOf<ElementList>(code, windows)) {
            capture_.errors.emplace_back("AXWindows", *fault);
        }
        if (auto* list = std::get_if<ElementList>(&windows)) {
            for (const Element& window : *list) {
                if (auto index = admit(window, 0)) capture_.windows.push_back(*index);
            }
            windowCount_ = handles_.size();
        }
        walkQueue();
        return std::move(capture_);
    }

  private:
    // A second request that also times out tells a hung application from one failed read.
    static bool answersNothing(const Element& application) {
        Value role;
        return platform::copyAttributeValue(application, "AXRole", &role) ==
               platform::kAXErrorCannotComplete;
    }

    // The element's index; a new element is queued for reading, unless the limit is reached.
    std::optional<std::size_t> admit(const Element& element, int level) {
        if (auto known = indexOf_.find(element); known != indexOf_.end()) return known->second;
        if (handles_.size() >= capture_.limits.elements) {
            capture_.elementLimitReached = true;
            return std::nullopt;
        }
        indexOf_.emplace(element, handles_.size());
        handles_.push_back(element);
        capture_.elements.emplace_back();
        queue_.push_back({handles_.size() - 1, level});
        return handles_.size() - 1;
    }

    // Scroll bars named by an attribute are resolved once the tree is walked, so that one that is
    // also a child is recorded as that child.
    void walkQueue() {
        while (!queue_.empty() || !pendingBars_.empty()) {
            while (!queue_.empty()) {
                const Queued next = queue_.front();
                queue_.pop_front();
                read(next);
            }
            std::vector<PendingBar> bars = std::move(pendingBars_);
            pendingBars_.clear();
            for (const PendingBar& bar : bars) {
                capture_.elements[bar.area].horizontalScrollBar = admit(bar.element, bar.level);
            }
        }
    }

    struct Queued {
        std::size_t index;
        int level;
    };
    struct PendingBar {
        std::size_t area;
        Element element;
        int level;
    };

    template <typename Expected>
    std::optional<Expected> get(Reading& reading, const char* attribute) {
        Value value;
        const AXError code = platform::copyAttributeValue(reading.element, attribute, &value);
        ++reading.reads;
        if (code == platform::kAXErrorInvalidUIElement) ++reading.invalid;
        if (auto fault = faultOf<Expected>(code, value)) {
            reading.captured.errors.emplace_back(attribute, *fault);
        }
        Expected* held = std::get_if<Expected>(&value);
        return held ? std::optional<Expected>(std::move(*held)) : std::nullopt;
    }

    void read(const Queued& next) {
        // Copies: admitting children grows both vectors.
        const Element element = handles_[next.index];
        CapturedElement captured;
        Reading reading{element, captured};
        captured.role = get<std::string>(reading, "AXRole");
        captured.subrole = get<std::string>(reading, "AXSubrole");
        // Only a window's identifier is ever read by the fix; deeper down, identifiers may be
        // made from the user's data (a row per file), so they are not even asked for.
        if (next.index < windowCount_)
            captured.identifier = get<std::string>(reading, "AXIdentifier");
        captured.orientation = get<std::string>(reading, "AXOrientation");
        captured.value = get<double>(reading, "AXValue");
        if (auto bar = get<Element>(reading, "AXHorizontalScrollBar")) {
            pendingBars_.push_back({next.index, std::move(*bar), next.level + 1});
        }
        const std::optional<ElementList> children = get<ElementList>(reading, "AXChildren");
        if (reading.invalid == reading.reads) {
            captured = CapturedElement{};
            captured.destroyed = true;
        }
        if (children && next.level >= capture_.limits.depth) {
            capture_.depthLimitReached = capture_.depthLimitReached || !children->empty();
        } else if (children) {
            for (const Element& child : *children) {
                if (auto index = admit(child, next.level + 1)) captured.children.push_back(*index);
            }
        }
        capture_.elements[next.index] = std::move(captured);
    }

    CapturedApplication capture_;
    std::vector<Element> handles_;  // parallel to capture_.elements
    // Each element seen, by the element it names: a panel lists some elements more than once.
    std::unordered_map<Element, std::size_t, platform::ElementHash, platform::SameElement> indexOf_;
    std::size_t windowCount_ = 0;  // the first elements are the windows
    std::deque<Queued> queue_;
    std::vector<PendingBar> pendingBars_;
};

}  // namespace

CapturedApplication captureApplication(Pid pid, const CaptureLimits& limits) {
    return Walk(pid, limits).run();
}

}  // namespace tarvello::capture
