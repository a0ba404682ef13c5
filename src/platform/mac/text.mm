#include "platform/text.h"

#import <Foundation/Foundation.h>

#include "platform/mac/ns_string.h"

namespace tarvello::platform {

std::string localizedString(const std::string& key) {
    NSString* nsKey = toNSString(key);
    if (!nsKey) return key;
    return toStdString([NSBundle.mainBundle localizedStringForKey:nsKey value:nsKey table:nil]);
}

}  // namespace tarvello::platform
