#pragma once

// What a host provides for the views of ui/view.h: the menu-bar extra, the window host,
// activation and the application main.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch.h"
#include "platform/text.h"
#include "ui/view.h"

namespace tarvello::platform {

// For hosts: calls render once, on the next main-queue turn after one or more reported changes
// (the observed state is only stored after the notice, and several changes in one turn need
// one render). Rendering stops when the returned observation goes.
inline ui::Observation renderAfterChanges(const ui::Observe& observe,
                                          std::function<void()> render) {
    if (!observe) return nullptr;
    auto pending = std::make_shared<bool>(false);
    return observe([pending, render = std::move(render)] {
        if (*pending) return;
        *pending = true;
        mainQueueAsync([pending, render] {
            *pending = false;
            render();
        });
    });
}

// The one scene: an icon in the menu bar with a pull-down menu, there for the application's
// whole life.
struct MenuBarExtra {
    ui::View label;  // the icon: an image with its opacity
    // The menu: a vstack of rows in order (nested stacks flattened). A text is an inert row,
    // a button an item, a toggle an item with a check mark while on, a divider a separator.
    ui::View content;
    // What VoiceOver reads for the icon, which shows no text of its own.
    ui::Text accessibilityLabel;
};

// What a main-menu item sends up the responder chain (terminate:, copy:, selectAll:,
// performClose:, performMiniaturize:): the key window, the view that has the keyboard focus or
// the application itself answers it.
enum class StandardAction { terminate, copy, selectAll, performClose, performMiniaturize };

struct MainMenuItem {
    ui::Text title;
    StandardAction action;
    std::string commandKey;  // the key equivalent, with the Command key
};

// One menu of the main menu; the first is the application menu.
struct MainMenu {
    ui::Text title;
    std::vector<MainMenuItem> items;
};

// The application description handed to runApplication.
struct Application {
    // Evaluated once at start and again on the next main-queue turn after each observed change.
    std::function<MenuBarExtra()> body;
    // Called once, right after the first body().
    ui::Observe observe;
    // The user opened the application again while it runs.
    std::function<void()> reopen;
    // Installed before the event loop runs. An application without a Dock icon never shows it,
    // but its key equivalents work whenever one of its windows is key.
    std::vector<MainMenu> mainMenu;
};

// Shows the menu-bar extra and runs the main event loop until the application terminates, then
// returns 0. On the simulated desktop the scheduler is the event loop: it installs the scene
// and returns at once.
int runApplication(Application application);

// Brings the application and its windows in front of other applications' windows, even when
// another application is active (activateIgnoringOtherApps: on the Mac).
void activateApplication();

struct Point {
    double x = 0;
    double y = 0;
};
struct Size {
    double width = 0;
    double height = 0;
};
struct Rect {
    Point origin;
    Size size;
};

// NSWindowStyleMask and NSBackingStoreType values.
inline constexpr unsigned kWindowStyleMaskTitled = 1u << 0;
inline constexpr unsigned kWindowStyleMaskClosable = 1u << 1;
inline constexpr unsigned kWindowStyleMaskMiniaturizable = 1u << 2;
inline constexpr unsigned kWindowStyleMaskResizable = 1u << 3;
inline constexpr int kBackingStoreBuffered = 2;

// An NSWindow. The holders of the shared pointer keep it alive; closing it by the user only
// hides it while it is not released when closed.
class Window {
  public:
    // initWithContentRect:styleMask:backing:defer:; the window starts hidden.
    static std::shared_ptr<Window> create(Rect contentRect, unsigned styleMask, int backing,
                                          bool defer);
    void setTitle(const std::string& title);
    void setReleasedWhenClosed(bool released);
    void setContentMinSize(Size size);
    // setContentView: with a hosting view of root(). The window evaluates root() again on the
    // next main-queue turn after each change that observe reports, hidden or not, for as long
    // as it lives.
    void setContentView(std::function<ui::View()> root, ui::Observe observe);
    void center();
    void makeKeyAndOrderFront();
    // In front of every other application's windows even while this application is not active,
    // as when the system refuses to activate it; it does not make the window key.
    void orderFrontRegardless();
    bool isVisible() const;

    struct Impl;
    explicit Window(std::shared_ptr<Impl> impl);

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace tarvello::platform
