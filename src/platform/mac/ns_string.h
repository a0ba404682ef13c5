#pragma once

// NSString conversions for the Objective-C++ files.

#import <Foundation/Foundation.h>

#include <string>

#include "platform/mac/cf_ref.h"

namespace tarvello::platform {

// nil when the text is no valid UTF-8.
inline NSString* toNSString(const std::string& text) {
    return [[NSString alloc] initWithBytes:text.data()
                                    length:text.size()
                                  encoding:NSUTF8StringEncoding];
}

// For parameters that must not be nil.
inline NSString* toNSStringOrEmpty(const std::string& text) {
    NSString* string = toNSString(text);
    return string ? string : @"";
}

// "" for nil.
inline std::string toStdString(NSString* string) {
    return toStdString((__bridge CFStringRef)string);
}

}  // namespace tarvello::platform
