#pragma once

// What the platform contract needs to drive a platform, with one half per platform: the
// simulated desktop's (virtual time, the sims' controls) and the Mac's (the real run loop, a
// helper application the build makes, a throwaway defaults domain). The tests themselves only
// use this and platform/*.h, so the same sources state what both platforms do.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/accessibility.h"
#include "platform/ui.h"

namespace tarvello::contract {

// Every test starts from a fresh platform and leaves nothing behind: on the simulated desktop
// the world is reset, on the Mac the defaults the test wrote and any helper still running go.
void beginTest();
void endTest();

class ContractTest : public ::testing::Test {
  protected:
    void SetUp() override { beginTest(); }
    void TearDown() override { endTest(); }
};

// Seconds on the platform's clock: virtual on the simulated desktop, monotonic on the Mac.
double now();
// Runs the main queue and the main run loop until done() holds or the timeout has passed;
// done()'s last answer.
bool runMainUntil(const std::function<bool()>& done, double timeout);
void runMainFor(double seconds);
// Holds up the running task this long, as a blocking request does.
void occupyFor(double seconds);
// How much later than due a task or timer may run beyond the platform's own tolerance: nothing
// in virtual time, a scheduling allowance on a loaded machine.
double schedulingSlack();
// The share of its interval by which a repeating timer may fire late.
double timerTolerance();

// What reached standard output, pushed out by a flush, while `write` ran.
std::string flushedOutputOf(const std::function<void()>& write);

// User defaults. A key made by throwawayKey is unique to this run and removed by endTest.
using DefaultValue = std::variant<bool, long long, double, std::string>;
std::string throwawayKey(const std::string& name);
// Stores an object of any kind under the key, as another program or the defaults tool would.
void storeDefault(const std::string& key, const DefaultValue& value);

// The helper application: a small bundle with one document window holding a scroll view.
struct Helper {
    platform::Pid pid = 0;
    std::string bundlePath;
    std::string name;  // its localizedName
};
// Starts the helper without activating it and waits until the workspace lists it; fails the
// test (pid 0) when it does not start.
Helper launchHelper();
void activateHelper(const Helper& helper);
void quitHelper(const Helper& helper);

// How often the system showed its accessibility prompt, where the platform lets a test count.
std::optional<int> permissionPromptsShown();
// True once the process holds the accessibility permission; otherwise fails the test with what
// is known about the grant (the rows written, the schema, the responsible process).
bool requireAccessibilityPermission();

// A menu as the platform's menu-bar host renders it.
struct MenuRow {
    std::string title;
    bool separator = false;
    bool checked = false;
    bool enabled = false;
    std::string keyEquivalent;  // e.g. "⌘Q"
    friend bool operator==(const MenuRow&, const MenuRow&) = default;
};
std::vector<MenuRow> renderMenu(const ui::View& content);

// What a window shows, found by its title among the live windows.
struct WindowContents {
    bool found = false;
    std::vector<std::string> controls;  // buttons, toggles and links, by title, top to bottom
    std::vector<std::string> texts;     // every text shown, top to bottom
    // Texts whose label is narrower or shorter than the text it holds, so part of it is cut off;
    // the simulated desktop lays nothing out and never reports one.
    std::vector<std::string> clippedTexts;
    // Images that VoiceOver stops at: the vocabulary's images only decorate, so none should be.
    int accessibleImages = 0;
};
WindowContents inspectWindow(const std::string& title);
// Clicks the window's button, toggle, link or disclosure group with that title, as the user
// would; false when it is not on screen.
bool clickControl(const std::string& windowTitle, const std::string& control);

// A key of the bundle's string table that translates to something other than itself.
inline constexpr const char* kTranslatedKey = "contract.translated";
inline constexpr const char* kTranslation = "translated by the string table";

}  // namespace tarvello::contract
