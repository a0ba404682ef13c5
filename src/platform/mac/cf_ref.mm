#include "platform/mac/cf_ref.h"

#include <vector>

namespace tarvello::platform {

CFRef<CFStringRef> makeCFString(const std::string& text) {
    return CFRef<CFStringRef>::adopt(
        CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false));
}

std::string toStdString(CFStringRef string) {
    if (!string) return {};
    CFIndex length = CFStringGetLength(string);
    std::vector<UInt8> buffer(
        static_cast<std::size_t>(CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8)));
    CFIndex used = 0;
    CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, buffer.data(),
                     static_cast<CFIndex>(buffer.size()), &used);
    return std::string(reinterpret_cast<const char*>(buffer.data()),
                       static_cast<std::size_t>(used));
}

}  // namespace tarvello::platform
