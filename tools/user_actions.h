#pragma once

// What the user does in Tarvello's own menu and help window, on the simulated desktop.

#include <string>

namespace tarvello::simtool {

// Each gives "" when done, else why nothing happened (nothing to act on at that moment).
std::string chooseMenuItem(const std::string& text);
// A control of the help window by its text; a disclosure entry by its title.
std::string clickInHelpWindow(const std::string& text);
std::string closeHelpWindow();

}  // namespace tarvello::simtool
