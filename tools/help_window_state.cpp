#include "help_window_state.h"

#include <map>
#include <sstream>

namespace tarvello::simtool {

namespace {

// "(checkmark.circle.fill)", the symbol a label shows, in words.
std::string namedSymbols(const std::string& text) {
    static const std::map<std::string, std::string> names = {
        {"checkmark.circle.fill", "check mark"},
        {"exclamationmark.triangle.fill", "warning sign"},
        {"hand.thumbsup.fill", "thumbs up"},
        {"pause.circle.fill", "pause sign"},
    };
    std::string out = text;
    for (const auto& [symbol, name] : names) {
        const std::string marked = "(" + symbol + ")";
        for (auto at = out.find(marked); at != std::string::npos; at = out.find(marked, at)) {
            out.replace(at, marked.size(), "(" + name + ")");
        }
    }
    return out;
}

}  // namespace

// The program's only window.
std::shared_ptr<platform::Window::Impl> helpWindow() {
    const auto windows = sim::windows();
    return windows.empty() ? nullptr : windows.front();
}

std::vector<std::string> helpWindowLines(const platform::Window::Impl& window) {
    std::istringstream text(sim::windowText(window));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(namedSymbols(line));
    return lines;
}

}  // namespace tarvello::simtool
