#pragma once

// What the user does in Tarvello's own menu and help window, on the simulated desktop.

#include <optional>
#include <string>

#include "read/scenario.h"

namespace tarvello::simtool {

// The user's action in Tarvello's menu or help window: "" when done, else why not; nullopt for
// a change of the desktop, which ScenarioDesktop applies.
std::optional<std::string> performUserAction(const Action& action);
// The action as the report names it: "menu Enabled", "click Help", "closeHelp".
std::string actionText(const Action& action);

// Each gives "" when done, else why nothing happened (nothing to act on at that moment).
std::string chooseMenuItem(const std::string& text);
// A control of the help window by its text; a disclosure entry by its title.
std::string clickInHelpWindow(const std::string& text);
std::string closeHelpWindow();

}  // namespace tarvello::simtool
