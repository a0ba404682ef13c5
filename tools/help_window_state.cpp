#include "help_window_state.h"

#include <sstream>

namespace tarvello::simtool {

// The program's only window.
std::shared_ptr<platform::Window::Impl> helpWindow() {
    const auto windows = sim::windows();
    return windows.empty() ? nullptr : windows.front();
}

std::vector<std::string> helpWindowLines(const platform::Window::Impl& window) {
    std::istringstream text(sim::windowText(window));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

}  // namespace tarvello::simtool
