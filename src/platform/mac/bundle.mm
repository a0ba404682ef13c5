#include "platform/bundle.h"

#import <Foundation/Foundation.h>

#include "platform/mac/ns_string.h"

namespace tarvello::platform {

std::optional<InfoDictionary> mainBundleInfoDictionary() {
    NSDictionary<NSString*, id>* info = NSBundle.mainBundle.infoDictionary;
    if (!info) return std::nullopt;
    InfoDictionary result;
    for (id key in info) {
        if (![key isKindOfClass:[NSString class]]) continue;
        id value = info[key];
        result[toStdString(key)] = [value isKindOfClass:[NSString class]]
                                       ? std::optional<std::string>(toStdString(value))
                                       : std::nullopt;
    }
    return result;
}

std::string mainBundlePath() {
    return toStdString(NSBundle.mainBundle.bundlePath);
}

std::string mainBundleURLPath() {
    return toStdString(NSBundle.mainBundle.bundleURL.path);
}

}  // namespace tarvello::platform
