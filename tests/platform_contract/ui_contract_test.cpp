#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "contract_support.h"
#include "help/help_view.h"
#include "platform/ui.h"

namespace tarvello::contract {
namespace {

using ui::localized;
using ui::View;

using Ui = ContractTest;

// The menu's vocabulary: inert rows, items, switches on and off, separators and a shortcut.
View menuTree() {
    const auto noAction = [] {};
    const auto noSwitch = [](bool) {};
    return ui::vstack(ui::HorizontalAlignment::leading, std::nullopt,
                      {ui::text(localized("Accessibility permission required")),
                       ui::button(localized("Open Settings…"), noAction), ui::divider(),
                       ui::toggle(localized("Enabled"), true, noSwitch),
                       ui::toggle(localized("Launch at Login"), false, noSwitch),
                       ui::text(localized("Windows fixed: %lld", {std::int64_t{3}})), ui::divider(),
                       ui::button(localized("Help…"), noAction),
                       ui::button(localized("Quit Tarvello"), noAction)
                           .keyboardShortcut({"q", ui::kCommandModifier})});
}

TEST_F(Ui, TheMenuShowsTitlesCheckMarksEnabledStateAndTheQuitShortcut) {
    const MenuRow separator{"", true, false, false, ""};
    EXPECT_EQ(renderMenu(menuTree()),
              (std::vector<MenuRow>{{"Accessibility permission required", false, false, false, ""},
                                    {"Open Settings…", false, false, true, ""},
                                    separator,
                                    {"Enabled", false, true, true, ""},
                                    {"Launch at Login", false, false, true, ""},
                                    {"Windows fixed: 3", false, false, false, ""},
                                    separator,
                                    {"Help…", false, false, true, ""},
                                    {"Quit Tarvello", false, false, true, "⌘Q"}}));
}

// Numbered steps beside long texts, as the help window's setup list has them.
View step(std::int64_t number, const char* text) {
    return ui::hstack(
        ui::VerticalAlignment::firstTextBaseline, 8,
        {ui::text(localized("%lld.", {number})).monospacedDigit(), ui::text(localized(text))});
}

View helpContent() {
    return ui::scrollView(ui::vstack(
        ui::HorizontalAlignment::leading, 22,
        {howItWorksSection(),
         ui::vstack(
             ui::HorizontalAlignment::leading, 10,
             {step(1,
                   "Allow Tarvello in System Settings ▸ Privacy & Security ▸ **Device Control "
                   "and Data Access** (on macOS 14 to 26: **Accessibility**)."),
              step(2, "Tarvello restarts by itself once the permission is on."),
              ui::hstack(ui::VerticalAlignment::center, std::nullopt,
                         {ui::button(localized("Open Settings"), [] {}),
                          ui::toggle(
                              localized("Launch at Login"), false, [](bool) {},
                              ui::ToggleStyle::checkbox)})})
             .fixedVerticalSize(),
         helpFooter()}));
}

TEST_F(Ui, AWindowShowsItsControlsAndWholeTexts) {
    auto window = platform::Window::create(
        {{0, 0}, {520, 700}},
        platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskResizable,
        platform::kBackingStoreBuffered, false);
    window->setTitle("Contract Window");
    window->setContentView(helpContent, [](std::function<void()>) { return nullptr; });
    window->makeKeyAndOrderFront();
    runMainFor(0.2);
    EXPECT_TRUE(window->isVisible());

    const WindowContents contents = inspectWindow("Contract Window");
    ASSERT_TRUE(contents.found);
    for (const char* control : {"Open Settings", "Launch at Login", "Contact support", "Website"}) {
        EXPECT_NE(std::find(contents.controls.begin(), contents.controls.end(), control),
                  contents.controls.end())
            << control;
    }
    EXPECT_NE(std::find(contents.texts.begin(), contents.texts.end(),
                        "Tarvello restarts by itself once the permission is on."),
              contents.texts.end());
    EXPECT_TRUE(contents.clippedTexts.empty()) << "cut off: " << contents.clippedTexts.front();
}

}  // namespace
}  // namespace tarvello::contract
