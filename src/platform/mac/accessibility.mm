#include "platform/accessibility.h"

#include <ApplicationServices/ApplicationServices.h>

#include "platform/mac/cf_ref.h"

namespace tarvello::platform {

namespace {

AXUIElementRef ax(const Element& element) {
    return handle_cast<AXUIElementRef>(element.get());
}
AXObserverRef ax(const Observer& observer) {
    return handle_cast<AXObserverRef>(observer.get());
}

Element adoptElement(AXUIElementRef element) {
    return Element::adopt(handle_cast<OpaqueElement*>(element));
}
Element retainElement(AXUIElementRef element) {
    return Element::retain(handle_cast<OpaqueElement*>(element));
}

// The core registers one callback for all its observers; the C callback hands every
// notification on to it.
ObserverCallback coreCallback = nullptr;

void forwardNotification(AXObserverRef observer, AXUIElementRef element, CFStringRef notification,
                         void* refcon) {
    if (!coreCallback) return;
    coreCallback(Observer::retain(handle_cast<OpaqueObserver*>(observer)), retainElement(element),
                 toStdString(notification), refcon);
}

Value elementList(CFArrayRef array) {
    ElementList elements;
    CFIndex count = CFArrayGetCount(array);
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef entry = CFArrayGetValueAtIndex(array, i);
        if (!entry || CFGetTypeID(entry) != AXUIElementGetTypeID()) return Other{};
        elements.push_back(retainElement(static_cast<AXUIElementRef>(entry)));
    }
    return elements;
}

Value convert(CFTypeRef value) {
    CFTypeID type = CFGetTypeID(value);
    if (type == CFArrayGetTypeID()) return elementList(static_cast<CFArrayRef>(value));
    if (type == CFStringGetTypeID()) return toStdString(static_cast<CFStringRef>(value));
    if (type == CFNumberGetTypeID()) {
        double number = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberDoubleType, &number);
        return number;
    }
    if (type == AXUIElementGetTypeID()) return retainElement(static_cast<AXUIElementRef>(value));
    return Other{};
}

}  // namespace

OpaqueElement* ElementTraits::retain(OpaqueElement* element) {
    return CFTraits<OpaqueElement*>::retain(element);
}
void ElementTraits::release(OpaqueElement* element) {
    CFRelease(element);
}
OpaqueObserver* ObserverTraits::retain(OpaqueObserver* observer) {
    return CFTraits<OpaqueObserver*>::retain(observer);
}
void ObserverTraits::release(OpaqueObserver* observer) {
    CFRelease(observer);
}
OpaqueRunLoopSource* RunLoopSourceTraits::retain(OpaqueRunLoopSource* source) {
    return CFTraits<OpaqueRunLoopSource*>::retain(source);
}
void RunLoopSourceTraits::release(OpaqueRunLoopSource* source) {
    CFRelease(source);
}

bool isProcessTrustedWithOptions(bool prompt) {
    const void* keys[] = {kAXTrustedCheckOptionPrompt};
    const void* values[] = {prompt ? kCFBooleanTrue : kCFBooleanFalse};
    auto options = CFRef<CFDictionaryRef>::adopt(
        CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                           &kCFTypeDictionaryValueCallBacks));
    return AXIsProcessTrustedWithOptions(options.get());
}

bool isProcessTrusted() {
    return AXIsProcessTrusted();
}

Element createSystemWide() {
    return adoptElement(AXUIElementCreateSystemWide());
}

Element createApplication(Pid pid) {
    return adoptElement(AXUIElementCreateApplication(pid));
}

AXError setMessagingTimeout(const Element& element, float seconds) {
    return AXUIElementSetMessagingTimeout(ax(element), seconds);
}

AXError observerCreate(Pid pid, ObserverCallback callback, Observer* out) {
    coreCallback = callback;
    AXObserverRef raw = nullptr;
    AXError error = AXObserverCreate(pid, forwardNotification, &raw);
    auto created = Observer::adopt(handle_cast<OpaqueObserver*>(raw));
    if (error == kAXErrorSuccess) *out = std::move(created);
    return error;
}

AXError observerAddNotification(const Observer& observer, const Element& element,
                                const std::string& notification, void* context) {
    auto name = makeCFString(notification);
    if (!name) return kAXErrorIllegalArgument;
    return AXObserverAddNotification(ax(observer), ax(element), name.get(), context);
}

RunLoopSource observerGetRunLoopSource(const Observer& observer) {
    return RunLoopSource::retain(
        handle_cast<OpaqueRunLoopSource*>(AXObserverGetRunLoopSource(ax(observer))));
}

void mainRunLoopAddSource(const RunLoopSource& source) {
    if (!source) return;
    CFRunLoopAddSource(CFRunLoopGetMain(), handle_cast<CFRunLoopSourceRef>(source.get()),
                       kCFRunLoopDefaultMode);
}

void mainRunLoopRemoveSource(const RunLoopSource& source) {
    if (!source) return;
    CFRunLoopRemoveSource(CFRunLoopGetMain(), handle_cast<CFRunLoopSourceRef>(source.get()),
                          kCFRunLoopDefaultMode);
}

AXError uiElementGetPid(const Element& element, Pid* pid) {
    pid_t owner = 0;
    AXError error = AXUIElementGetPid(ax(element), &owner);
    if (error == kAXErrorSuccess) *pid = owner;
    return error;
}

Value copyAttributeValue(const Element& element, const std::string& attribute) {
    Value value = Absent{};
    copyAttributeValue(element, attribute, &value);
    return value;
}

AXError copyAttributeValue(const Element& element, const std::string& attribute, Value* value) {
    *value = Absent{};
    auto name = makeCFString(attribute);
    if (!name) return kAXErrorIllegalArgument;
    CFRef<CFTypeRef> copied;
    AXError error = AXUIElementCopyAttributeValue(ax(element), name.get(), copied.out());
    if (error == kAXErrorSuccess && copied) *value = convert(copied.get());
    return error;
}

bool sameElement(const Element& a, const Element& b) {
    if (!a || !b) return !a && !b;
    return CFEqual(ax(a), ax(b));
}

std::size_t elementHash(const Element& element) {
    return element ? CFHash(ax(element)) : 0;
}

AXError setAttributeValue(const Element& element, const std::string& attribute, double value) {
    auto name = makeCFString(attribute);
    if (!name) return kAXErrorIllegalArgument;
    auto number =
        CFRef<CFNumberRef>::adopt(CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &value));
    return AXUIElementSetAttributeValue(ax(element), name.get(), number.get());
}

}  // namespace tarvello::platform
