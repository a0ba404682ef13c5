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
    return ui::vstack(
        ui::HorizontalAlignment::leading, std::nullopt,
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
    return ui::hstack(ui::VerticalAlignment::firstTextBaseline, 8,
                            {ui::text(localized("%lld.", {number})).monospacedDigit(),
                             ui::text(localized(text))});
}

View helpContent() {
    return ui::scrollView(ui::vstack(
        ui::HorizontalAlignment::leading, 22,
        {ui::hstack(ui::VerticalAlignment::center, 12,
                          {ui::applicationIconImage().frame({.width = 48, .height = 48}),
                           ui::label(localized("Working"), "checkmark.circle.fill")}),
         howItWorksSection(),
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
    EXPECT_EQ(contents.accessibleImages, 0) << "decorative images that VoiceOver stops at";
}

// The help window's fallback for a refused activation: shown, whatever is active.
TEST_F(Ui, AWindowOrderedFrontRegardlessIsVisible) {
    auto window = platform::Window::create({{0, 0}, {260, 200}}, platform::kWindowStyleMaskTitled,
                                           platform::kBackingStoreBuffered, false);
    window->setTitle("Contract Regardless");
    EXPECT_FALSE(window->isVisible());
    window->orderFrontRegardless();
    runMainFor(0.2);
    EXPECT_TRUE(window->isVisible());
}

// A window whose content the test changes: `change` swaps in what `content` returns next. The
// window's observation refers to this object, so it stays where it was made.
struct ChangingWindow {
    std::shared_ptr<platform::Window> window;
    std::function<void()> willChange;

    ChangingWindow(const ChangingWindow&) = delete;
    ChangingWindow& operator=(const ChangingWindow&) = delete;

    ChangingWindow(const std::string& title, std::function<View()> content) {
        window = platform::Window::create(
            {{0, 0}, {260, 400}},
            platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskResizable,
            platform::kBackingStoreBuffered, false);
        window->setTitle(title);
        window->setContentView(std::move(content), [this](std::function<void()> notice) {
            willChange = std::move(notice);
            return std::make_shared<int>(0);
        });
        window->makeKeyAndOrderFront();
        runMainFor(0.2);
    }
    void change(const std::function<void()>& apply) {
        willChange();
        apply();
        runMainFor(0.2);
    }
};

bool shows(const std::string& window, const std::string& text) {
    const std::vector<std::string> texts = inspectWindow(window).texts;
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

constexpr const char* kLongText = "Tarvello restarts by itself once the permission is on.";

// The group is the same while its title's key is: a new count in the title, even in a tree
// rendered afresh (another kind of root), leaves it open.
TEST_F(Ui, ADisclosureGroupStaysOpenWhenItsTitlesArgumentChanges) {
    std::int64_t count = 1;
    ChangingWindow changing("Contract Group", [&count] {
        View group =
            ui::disclosureGroup(ui::text(localized("Windows fixed: %lld", {count})),
                                      ui::text(localized(kLongText)));
        return count == 1 ? ui::vstack(ui::HorizontalAlignment::leading, 0, {group})
                          : ui::hstack(ui::VerticalAlignment::center, 0, {group});
    });
    EXPECT_FALSE(shows("Contract Group", kLongText)) << "groups start closed";
    ASSERT_TRUE(clickControl("Contract Group", "Windows fixed: 1"));
    runMainFor(0.2);
    ASSERT_TRUE(shows("Contract Group", kLongText));
    changing.change([&count] { count = 2; });
    EXPECT_TRUE(shows("Contract Group", "Windows fixed: 2"));
    EXPECT_TRUE(shows("Contract Group", kLongText)) << "the group closed when its count changed";
}

// A row's texts before its last keep their width and the last one wraps, also after texts are
// put in later: the step number put before the text, then a text put after the number.
TEST_F(Ui, ARowKeepsItsNumberWholeWhenItsTextsChange) {
    enum class Row { text, numbered, numberThenTwoTexts } row = Row::text;
    ChangingWindow changing("Contract Row", [&row] {
        std::vector<View> texts;
        if (row != Row::text)
            texts.push_back(ui::text(localized("%lld.", {std::int64_t{12}})));
        texts.push_back(ui::text(localized(kLongText)));
        if (row == Row::numberThenTwoTexts) texts.push_back(ui::text(localized(kLongText)));
        return ui::vstack(
            ui::HorizontalAlignment::leading, 0,
            {ui::hstack(ui::VerticalAlignment::firstTextBaseline, 8, std::move(texts))
                 .fixedVerticalSize()});
    });
    for (Row next : {Row::numbered, Row::numberThenTwoTexts}) {
        changing.change([&row, next] { row = next; });
        const WindowContents contents = inspectWindow("Contract Row");
        EXPECT_TRUE(shows("Contract Row", "12."));
        EXPECT_TRUE(contents.clippedTexts.empty()) << "cut off: " << contents.clippedTexts.front();
    }
}

}  // namespace
}  // namespace tarvello::contract
