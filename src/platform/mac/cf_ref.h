#pragma once

// CoreFoundation references held by ScopedRef, and the conversions the Mac files share.

#include <CoreFoundation/CoreFoundation.h>

#include <string>

#include "platform/scoped_ref.h"

namespace tarvello::platform {

template <typename T>
struct CFTraits {
    static T retain(T object) { return static_cast<T>(const_cast<void*>(CFRetain(object))); }
    static void release(T object) { CFRelease(object); }
};

// Owns one reference to a CoreFoundation object of type T (a CFStringRef, CFTypeRef, …).
template <typename T>
using CFRef = ScopedRef<T, CFTraits<T>>;

// Between the platform's CF handles and the opaque pointers of the portable headers; no
// reference changes hands.
template <typename To, typename From>
To handle_cast(From handle) {
    return static_cast<To>(const_cast<void*>(static_cast<const void*>(handle)));
}

// A new CFString with the UTF-8 text; empty when the text is no valid UTF-8.
CFRef<CFStringRef> makeCFString(const std::string& text);
// The string as UTF-8; "" for a null string.
std::string toStdString(CFStringRef string);

}  // namespace tarvello::platform
