#pragma once

// The simulated user defaults. They belong to the world, not to a program instance, so they
// carry over a relaunch; they end with the world.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/defaults.h"

namespace tarvello::sim {

// An object of a kind boolForKey: cannot convert (an array, a date, data).
struct OtherValue {
    bool operator==(const OtherValue&) const = default;
};
// What a key holds, kept with its value, so every lookup answers as NSUserDefaults does.
using DefaultValue = std::variant<bool, double, std::string, OtherValue>;

void setDefault(const std::string& key, DefaultValue value);
// A boolean object stays a boolean; any other kind is stored as OtherValue.
void setDefault(const std::string& key, platform::DefaultsObject object);
void removeDefault(const std::string& key);
std::optional<DefaultValue> storedDefault(const std::string& key);

// Every setBoolForKey the program made, in order: key and value.
std::vector<std::pair<std::string, bool>> defaultsWrites();

}  // namespace tarvello::sim
