#pragma once

// Accessibility results by name.

#include <string>

namespace tarvello::simtool {

// An accessibility result with its name, as the timeline shows it: "-25204 cannot complete".
std::string errorCode(int code);

}  // namespace tarvello::simtool
