#pragma once

// The standard user defaults (NSUserDefaults.standardUserDefaults).

#include <string>

namespace tarvello::platform {

enum class DefaultsObjectKind { absent, boolean, other };

struct DefaultsObject {
    DefaultsObjectKind kind = DefaultsObjectKind::absent;
    bool boolValue = false;  // meaningful only for kind boolean
};

// objectForKey:, telling an absent key from a boolean and from any other object.
DefaultsObject objectForKey(const std::string& key);
// boolForKey:; an absent key reads as false.
bool boolForKey(const std::string& key);
// setBool:forKey:.
void setBoolForKey(bool value, const std::string& key);

}  // namespace tarvello::platform
