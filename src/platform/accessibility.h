#pragma once

// The accessibility interface: trust checks, elements, observers, attribute reads and writes.
// Each operation stands for the ApplicationServices call it is named after.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/scoped_ref.h"

namespace tarvello::platform {

using Pid = std::int32_t;

// Error codes keep the platform's numbers.
using AXError = std::int32_t;
inline constexpr AXError kAXErrorSuccess = 0;
inline constexpr AXError kAXErrorFailure = -25200;
inline constexpr AXError kAXErrorIllegalArgument = -25201;
inline constexpr AXError kAXErrorInvalidUIElement = -25202;
inline constexpr AXError kAXErrorCannotComplete = -25204;
inline constexpr AXError kAXErrorAttributeUnsupported = -25205;
inline constexpr AXError kAXErrorNotificationUnsupported = -25207;
inline constexpr AXError kAXErrorNotificationAlreadyRegistered = -25209;
inline constexpr AXError kAXErrorNoValue = -25212;
inline constexpr AXError kAXErrorAPIDisabled = -25211;

struct OpaqueElement;        // an AXUIElementRef
struct OpaqueObserver;       // an AXObserverRef
struct OpaqueRunLoopSource;  // a CFRunLoopSourceRef

struct ElementTraits {
    static OpaqueElement* retain(OpaqueElement* element);
    static void release(OpaqueElement* element);
};
struct ObserverTraits {
    static OpaqueObserver* retain(OpaqueObserver* observer);
    static void release(OpaqueObserver* observer);
};
struct RunLoopSourceTraits {
    static OpaqueRunLoopSource* retain(OpaqueRunLoopSource* source);
    static void release(OpaqueRunLoopSource* source);
};

using Element = ScopedRef<OpaqueElement*, ElementTraits>;
using Observer = ScopedRef<OpaqueObserver*, ObserverTraits>;
using RunLoopSource = ScopedRef<OpaqueRunLoopSource*, RunLoopSourceTraits>;

// A value read from an attribute. Every failed read, missing value and value of a kind
// outside the first four is Absent or Other; no error code reaches the caller.
struct Absent {};
struct Other {};
using ElementList = std::vector<Element>;
using Value = std::variant<Absent, ElementList, std::string, double, Element, Other>;

// AXIsProcessTrustedWithOptions with {kAXTrustedCheckOptionPrompt: prompt}.
bool isProcessTrustedWithOptions(bool prompt);
// AXIsProcessTrusted.
bool isProcessTrusted();

// AXUIElementCreateSystemWide / AXUIElementCreateApplication: the caller owns the result.
Element createSystemWide();
Element createApplication(Pid pid);
// AXUIElementSetMessagingTimeout; on the system-wide element it sets the process default.
AXError setMessagingTimeout(const Element& element, float seconds);
// The timeout Tarvello gives every request, the watcher's and the capture's alike, so one silent
// application cannot hold up either.
inline constexpr float kMessagingTimeout = 0.25f;

// The observer callback, always called on the main thread. The handles are borrowed for the
// call; copy them to keep them.
using ObserverCallback = void (*)(const Observer& observer, const Element& element,
                                  const std::string& notification, void* context);

// AXObserverCreate: on success *out owns the new observer.
AXError observerCreate(Pid pid, ObserverCallback callback, Observer* out);
// AXObserverAddNotification.
AXError observerAddNotification(const Observer& observer, const Element& element,
                                const std::string& notification, void* context);
// AXObserverGetRunLoopSource: the result holds its own reference.
RunLoopSource observerGetRunLoopSource(const Observer& observer);
// CFRunLoopAddSource / CFRunLoopRemoveSource on CFRunLoopGetMain() in kCFRunLoopDefaultMode.
void mainRunLoopAddSource(const RunLoopSource& source);
void mainRunLoopRemoveSource(const RunLoopSource& source);

// AXUIElementGetPid.
AXError uiElementGetPid(const Element& element, Pid* pid);
// AXUIElementCopyAttributeValue, converted with a type check.
Value copyAttributeValue(const Element& element, const std::string& attribute);
// The same read with its error code, for a tool that records why a read failed: on success
// *value holds the converted value (Absent when the platform gave none), else it is Absent.
AXError copyAttributeValue(const Element& element, const std::string& attribute, Value* value);
// CFEqual: whether both handles name the same element, as when one element is reached twice.
// Each read hands out a new handle, so handles of one element differ as pointers; empty handles
// equal only each other.
bool sameElement(const Element& a, const Element& b);
// CFHash: alike for any two handles sameElement holds for.
std::size_t elementHash(const Element& element);
// For unordered containers keyed on the element a handle names.
struct ElementHash {
    std::size_t operator()(const Element& element) const { return elementHash(element); }
};
struct SameElement {
    bool operator()(const Element& a, const Element& b) const { return sameElement(a, b); }
};
// AXUIElementSetAttributeValue with a double-precision CFNumber.
AXError setAttributeValue(const Element& element, const std::string& attribute, double value);

}  // namespace tarvello::platform
