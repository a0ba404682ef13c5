#pragma once

// The simulated user defaults. They belong to the world, not to a program instance, so they
// carry over a relaunch; only resetWorld clears them.

#include <string>
#include <utility>
#include <vector>

#include "platform/defaults.h"

namespace tarvello::sim {

// Stores any kind of object under the key: a boolean, or another kind (a string, a number).
void setDefault(const std::string& key, platform::DefaultsObject object);
void removeDefault(const std::string& key);

// Every setBoolForKey the program made, in order: key and value.
const std::vector<std::pair<std::string, bool>>& defaultsWrites();

void resetDefaults();

}  // namespace tarvello::sim
