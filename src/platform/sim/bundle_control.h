#pragma once

// The simulated main bundle.

#include <optional>
#include <string>

#include "platform/bundle.h"

namespace tarvello::sim {

inline constexpr const char* kDefaultBundlePath = "/Applications/Tarvello.app";

// The bundle's URL names the same place as its path.
void setBundlePath(const std::string& path);
const std::string& bundlePath();
// nullopt: the bundle has no information dictionary.
void setInfoDictionary(std::optional<platform::InfoDictionary> dictionary);

}  // namespace tarvello::sim
