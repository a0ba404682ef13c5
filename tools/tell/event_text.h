#pragma once

// Events and applications as the timeline tells them.

#include <string>

#include "desktop/scenario_desktop.h"
#include "read/scenario.h"

namespace tarvello::simtool {

// "TextEdit (431) opens window 1 (AXWindow, AXDialog, open-panel)"; told before the event
// changes the desktop.
std::string describeEvent(const Event& event, const ScenarioDesktop& desktop);
// "TextEdit (431): 2 windows", with what sets it apart ("does not answer", …).
std::string describeApp(const AppSetup& app);

}  // namespace tarvello::simtool
