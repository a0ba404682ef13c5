#include "element_tree.h"

#import <Foundation/Foundation.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

namespace tarvello::e2e {

namespace {

// Real panels are a few hundred elements deep and wide; a runaway tree stops here.
constexpr int kMaxDepth = 40;
constexpr std::size_t kMaxElements = 5000;

constexpr const char* kTextAttributes[] = {"AXRole", "AXSubrole", "AXIdentifier", "AXOrientation"};
constexpr const char* kKeys[] = {"role", "subrole", "identifier", "orientation"};

struct Node {
    nlohmann::json attributes = nlohmann::json::object();
    std::vector<std::size_t> children;
    CFTypeRef horizontalScrollBar = nullptr;  // owned
    std::optional<std::size_t> bar;           // the scroll bar's node, once resolved
};

class Walker {
  public:
    Walker()
        : index_(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, nullptr)) {}
    ~Walker() {
        for (Node& node : nodes_)
            if (node.horizontalScrollBar) CFRelease(node.horizontalScrollBar);
        CFRelease(index_);
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    std::optional<std::size_t> walk(AXUIElementRef element, int depth) {
        if (CFDictionaryContainsKey(index_, element)) {
            referenced_.insert(indexOf(element));
            return indexOf(element);
        }
        if (depth > kMaxDepth || nodes_.size() >= kMaxElements) return std::nullopt;
        const std::size_t at = nodes_.size();
        CFDictionarySetValue(index_, element, reinterpret_cast<const void*>(at + 1));
        nodes_.emplace_back();
        read(element, at);
        CFTypeRef children = copy(element, "AXChildren", at);
        if (children && CFGetTypeID(children) == CFArrayGetTypeID()) {
            for (CFIndex i = 0; i < CFArrayGetCount(static_cast<CFArrayRef>(children)); ++i) {
                const void* child = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(children), i);
                if (CFGetTypeID(child) != AXUIElementGetTypeID()) continue;
                if (auto index = walk(static_cast<AXUIElementRef>(child), depth + 1))
                    nodes_[at].children.push_back(*index);
            }
        }
        if (children) CFRelease(children);
        return at;
    }

    // Each element is written in full where it first appears and named by "#id" elsewhere.
    nlohmann::json json(std::size_t at) {
        emitted_.insert(at);
        nlohmann::json out = nodes_[at].attributes;
        if (referenced_.count(at)) out["id"] = "e" + std::to_string(at);
        if (const auto bar = nodes_[at].bar) out["horizontalScrollBar"] = reference(*bar);
        if (!nodes_[at].children.empty()) {
            out["children"] = nlohmann::json::array();
            for (std::size_t child : nodes_[at].children)
                out["children"].push_back(reference(child));
        }
        return out;
    }

    // Scroll bars that are also children are written once and named where they recur.
    void resolveScrollBars() {
        for (std::size_t at = 0; at < nodes_.size(); ++at) {
            CFTypeRef bar = nodes_[at].horizontalScrollBar;
            if (!bar) continue;
            if (CFGetTypeID(bar) != AXUIElementGetTypeID()) {
                nodes_[at].attributes["horizontalScrollBar"] = 0;
                continue;
            }
            auto index = walk(static_cast<AXUIElementRef>(bar), 0);
            if (!index) continue;
            referenced_.insert(*index);
            nodes_[at].bar = *index;
        }
    }

  private:
    nlohmann::json reference(std::size_t at) {
        return emitted_.count(at) ? nlohmann::json("#e" + std::to_string(at)) : json(at);
    }

    std::size_t indexOf(AXUIElementRef element) const {
        return reinterpret_cast<std::size_t>(CFDictionaryGetValue(index_, element)) - 1;
    }

    CFTypeRef copy(AXUIElementRef element, const char* attribute, std::size_t at) {
        CFStringRef name = CFStringCreateWithCString(nullptr, attribute, kCFStringEncodingUTF8);
        CFTypeRef value = nullptr;
        const AXError error = AXUIElementCopyAttributeValue(element, name, &value);
        CFRelease(name);
        if (error == kAXErrorNoValue) {
            nodes_[at].attributes["errors"][attribute] = "missing";
        } else if (error != kAXErrorSuccess && error != kAXErrorAttributeUnsupported) {
            nodes_[at].attributes["errors"][attribute] = static_cast<int>(error);
        }
        return error == kAXErrorSuccess ? value : nullptr;
    }

    void read(AXUIElementRef element, std::size_t at) {
        for (std::size_t i = 0; i < std::size(kTextAttributes); ++i) {
            CFTypeRef value = copy(element, kTextAttributes[i], at);
            if (!value) continue;
            if (CFGetTypeID(value) == CFStringGetTypeID()) {
                nodes_[at].attributes[kKeys[i]] = [(__bridge NSString*)value UTF8String];
            } else {
                nodes_[at].attributes["errors"][kTextAttributes[i]] = "wrongType";
            }
            CFRelease(value);
        }
        if (CFTypeRef value = copy(element, "AXValue", at)) {
            // A number is kept; any other value is marked by its kind, its content withheld.
            if (CFGetTypeID(value) == CFNumberGetTypeID()) {
                double number = 0;
                CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberDoubleType, &number);
                nodes_[at].attributes["value"] = number;
            } else {
                nodes_[at].attributes["value"] = "";
            }
            CFRelease(value);
        }
        nodes_[at].horizontalScrollBar = copy(element, "AXHorizontalScrollBar", at);
    }

    CFMutableDictionaryRef index_;
    std::vector<Node> nodes_;
    std::set<std::size_t> referenced_;
    std::set<std::size_t> emitted_;
};

}  // namespace

std::string applicationTreeJSON(AXUIElementRef application) {
    Walker walker;
    std::vector<std::size_t> windows;
    CFTypeRef list = nullptr;
    nlohmann::json out = nlohmann::json::object();
    const AXError error = AXUIElementCopyAttributeValue(application, CFSTR("AXWindows"), &list);
    if (error != kAXErrorSuccess) out["errors"]["AXWindows"] = static_cast<int>(error);
    if (list && CFGetTypeID(list) == CFArrayGetTypeID()) {
        for (CFIndex i = 0; i < CFArrayGetCount(static_cast<CFArrayRef>(list)); ++i) {
            const void* window = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(list), i);
            if (CFGetTypeID(window) != AXUIElementGetTypeID()) continue;
            if (auto index = walker.walk(static_cast<AXUIElementRef>(window), 0))
                windows.push_back(*index);
        }
    }
    if (list) CFRelease(list);
    walker.resolveScrollBars();
    out["windows"] = nlohmann::json::array();
    for (std::size_t window : windows) out["windows"].push_back(walker.json(window));
    return out.dump(2);
}

}  // namespace tarvello::e2e
