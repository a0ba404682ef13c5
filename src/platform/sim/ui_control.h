#pragma once

// The simulated desktop's interface: what the program asked of its menu-bar extra and windows,
// the trees they show as text, and the user's clicks on them.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/journal.h"
#include "platform/ui.h"
#include "ui/view_diff.h"

namespace tarvello::platform {

// A live view of a simulated window, one for each view of the tree it shows. Its number is
// given when it is created, so a view kept across renders keeps its number.
struct LiveView {
    int id = 0;
    std::vector<LiveView> children;
};

// A simulated window: the properties the program set and what it shows. It holds the
// observation that re-renders it, so it is never copied.
struct Window::Impl {
    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    Rect contentRect;
    unsigned styleMask = 0;
    int backing = 0;
    bool defer = false;
    std::string title;
    bool releasedWhenClosed = true;  // NSWindow's default
    Size contentMinSize;
    int centerCount = 0;
    int orderFrontCount = 0;
    bool visible = false;
    bool key = false;

    std::function<ui::View()> root;
    ui::Observation observation;
    std::optional<ui::View> content;   // the tree as last rendered
    std::set<std::string> openGroups;  // disclosure groups by title, kept while the window lives

    int number = 0;  // counts the windows made in the world from 1
    std::optional<std::pair<bool, std::string>> shown;  // visible and text, as last recorded

    LiveView live;  // what the renders built and changed, view for view as in `content`
    int nextViewId = 1;
    int focused = 0;                          // the live view with keyboard focus; 0: the window
    std::vector<ui::ViewChange> lastChanges;  // what the last render applied to the live views
};

}  // namespace tarvello::platform

namespace tarvello::sim {

// Renderers. A menu shows one row per item: "✓ " or two spaces before a toggle, "---" for a
// divider, a key equivalent after the title ("Quit Tarvello  ⌘Q"). A window shows its blocks
// top to bottom, an hstack on one line, bold runs as **…**, buttons as [Title], toggles as
// [x] Title or [ ] Title, links as <Title → url>, images as (image Name) or (app icon), labels
// as (symbol) Text, a divider as ----, disclosure groups as ▸ Title, or ▾ Title with their
// content indented.
std::vector<std::string> renderMenu(const ui::View& content);
std::string renderWindow(const ui::View& root, const std::set<std::string>& openGroups);
std::string renderRuns(const ui::Text& text);

// What a control is found by: its text, or a disclosure group's title.
std::string controlTitle(const ui::View& control);
// A disclosure group shows its content only while its key (ui::groupKey) is among the open
// groups: a title whose arguments change stays open, as the diff keeps the group.
bool groupOpen(const ui::View& group, const std::set<std::string>& openGroups);
// The first clickable view (button, toggle, link, disclosure group) titled `title` that is on
// screen, skipping `skip` earlier matches; the content of closed groups is not on screen.
const ui::View* findControl(const ui::View& root, const std::string& title,
                            const std::set<std::string>& openGroups, int skip = 0);

// The application installed by runApplication, while the instance runs.
bool applicationInstalled();
const ui::View& menuBarLabel();               // as last rendered
const ui::Text& menuBarAccessibilityLabel();  // as last rendered
const ui::View& menuContent();                // as last rendered
std::vector<std::string> menuRows();
// The main menu the application installed; the system never shows it.
std::vector<platform::MainMenu> mainMenu();
// Chooses the button or toggle titled `title`; false when there is none.
bool chooseMenuItem(const std::string& title);
// Presses a key with modifiers while the menu is open; false when no item has it.
bool pressMenuKeyEquivalent(const std::string& key, unsigned modifiers);
// The user opens the application again (Finder, Dock) while it runs.
void reopenApplication();
// The instance ends: its scene, with the state it owns, goes.
void endApplication();

// Live windows, oldest first.
std::vector<std::shared_ptr<platform::Window::Impl>> windows();
std::string windowText(const platform::Window::Impl& window);
// Clicks a control of a visible window; false when it is not on screen.
bool click(platform::Window::Impl& window, const std::string& title, int skip = 0);
// The user moves keyboard focus to a control of a visible window (Tab, with Full Keyboard
// Access on); false when it is not on screen.
bool focus(platform::Window::Impl& window, const std::string& title, int skip = 0);
// The control with keyboard focus; nullptr when focus is on the window itself, as it is once
// the focused view has left the window.
const ui::View* focusedControl(const platform::Window::Impl& window);
// The user closes the window with its close button.
void closeOwnWindow(platform::Window::Impl& window);

int activationCount();
// A request to the windows or the application as text: "create 520x640 style 15 …",
// "setTitle Tarvello Help".
std::string uiCallText(const UiCall& call);
// Every request to the windows and the application, in order, as text.
std::vector<std::string> uiCalls();

// Translations for localizedString; the default table is empty.
void setTranslations(std::map<std::string, std::string> table);

}  // namespace tarvello::sim
