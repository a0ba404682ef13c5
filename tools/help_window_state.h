#pragma once

// The help window of the running instance, as the simulated desktop shows it.

#include <memory>
#include <string>
#include <vector>

#include "platform/sim/ui_control.h"

namespace tarvello::simtool {

// Null while the instance has never opened it.
std::shared_ptr<platform::Window::Impl> helpWindow();
// Its rendered text, one entry per line, each symbol named in words: "(check mark)".
std::vector<std::string> helpWindowLines(const platform::Window::Impl& window);

}  // namespace tarvello::simtool
