#include "platform/defaults.h"

#import <Foundation/Foundation.h>

#include "platform/mac/ns_string.h"

namespace tarvello::platform {

DefaultsObject objectForKey(const std::string& key) {
    id object = [NSUserDefaults.standardUserDefaults objectForKey:toNSString(key)];
    if (!object) return {};
    // NSNumber stands for numbers and booleans alike; only the CFBoolean singletons are booleans.
    if (![object isKindOfClass:[NSNumber class]] ||
        CFGetTypeID((__bridge CFTypeRef)object) != CFBooleanGetTypeID())
        return {DefaultsObjectKind::other, false};
    return {DefaultsObjectKind::boolean, static_cast<bool>([object boolValue])};
}

bool boolForKey(const std::string& key) {
    return [NSUserDefaults.standardUserDefaults boolForKey:toNSString(key)];
}

void setBoolForKey(bool value, const std::string& key) {
    [NSUserDefaults.standardUserDefaults setBool:value forKey:toNSString(key)];
}

}  // namespace tarvello::platform
