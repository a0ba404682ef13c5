#include "user_actions.h"

#include "event_text.h"
#include "platform/sim/process_control.h"
#include "platform/sim/ui_control.h"

namespace tarvello::simtool {

namespace {

constexpr const char* kNotRunning = "Tarvello is not running";

// The items that can be chosen, by the titles a scenario names them with.
std::string menuItems() {
    std::string items;
    for (const ui::View& row : sim::menuContent().children) {
        if (row.kind != ui::ViewKind::button && row.kind != ui::ViewKind::toggle) {
            continue;
        }
        items += (items.empty() ? "" : ", ") + sim::controlTitle(row);
    }
    return items;
}

// The program's only window; null while the instance has never opened it.
std::shared_ptr<platform::Window::Impl> helpWindow() {
    const auto windows = sim::windows();
    return windows.empty() ? nullptr : windows.front();
}

}  // namespace

std::string chooseMenuItem(const std::string& text) {
    if (!sim::instanceRunning()) return kNotRunning;
    if (!sim::chooseMenuItem(text)) {
        return "the menu has no item " + onScreen(text) + " (its items: " + menuItems() + ")";
    }
    return "";
}

std::string clickInHelpWindow(const std::string& text) {
    if (!sim::instanceRunning()) return kNotRunning;
    const auto window = helpWindow();
    if (!window || !window->visible) return "the help window is not open";
    if (!sim::click(*window, text)) return "the help window shows no " + onScreen(text);
    return "";
}

std::string closeHelpWindow() {
    if (!sim::instanceRunning()) return kNotRunning;
    const auto window = helpWindow();
    if (!window || !window->visible) return "the help window is not open";
    sim::closeOwnWindow(*window);
    return "";
}

}  // namespace tarvello::simtool
