#pragma once

// The main bundle (NSBundle.mainBundle).

#include <map>
#include <optional>
#include <string>

namespace tarvello::platform {

// The information dictionary: every key, with its value when the value is a text.
using InfoDictionary = std::map<std::string, std::optional<std::string>>;

// infoDictionary, read afresh on every call; nullopt when the bundle has none.
std::optional<InfoDictionary> mainBundleInfoDictionary();
// bundlePath.
std::string mainBundlePath();
// bundleURL, as a file path.
std::string mainBundleURLPath();

}  // namespace tarvello::platform
