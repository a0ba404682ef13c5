/*
 * Carries out the user's side of a scenario on the simulated menu and help window, and names
 * actions for the report. performUserAction picks one function by the action's type. Each of those
 * first checks that the instance runs, and the two for the window then need it visible, so the
 * first condition that fails decides the message.
 */
#include "desktop/user_actions.h"

#include "platform/sim/process_control.h"
#include "platform/sim/ui_control.h"
#include "words/escaping.h"

namespace tarvello::simtool {

namespace {

constexpr const char* kNotRunning = "Tarvello is not running";

// The items that can be chosen, by the titles a scenario names them with.
std::string menuItems() {
    std::string items;
    for (const ui::View& row : sim::menuContent().children) {
        // Rows of other kinds are skipped, so the message lists nothing but buttons and toggles.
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
    // front() on an empty list is undefined behaviour, so emptiness is tested first.
    return windows.empty() ? nullptr : windows.front();
}

}  // namespace

std::optional<std::string> performUserAction(const Action& action) {
    if (const auto* menu = std::get_if<ChooseMenuItem>(&action)) return chooseMenuItem(menu->text);
    if (const auto* click = std::get_if<ClickControl>(&action)) {
        return clickInHelpWindow(click->text);
    }
    if (std::holds_alternative<CloseHelp>(action)) return closeHelpWindow();
    // No value means the action was not handled here, unlike an empty string, which means success.
    return std::nullopt;
}

std::string actionText(const Action& action) {
    if (const auto* menu = std::get_if<ChooseMenuItem>(&action)) return "menu " + menu->text;
    if (const auto* click = std::get_if<ClickControl>(&action)) return "click " + click->text;
    return actionName(action);
}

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
    // helpWindow can return a window that is hidden, so a null test alone would not do.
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
