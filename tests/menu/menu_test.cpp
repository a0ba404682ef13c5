#include <gtest/gtest.h>

#include "../main/program_fixture.h"
#include "main/tarvello_app.h"
#include "menu/menu_content.h"
#include "platform/sim/login_item_control.h"

namespace tarvello {
namespace {

using Rows = std::vector<std::string>;

const std::string kSettingsURL =
    "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_"
    "Accessibility";

// Every ellipsis is U+2026, spelled out here so the texts cannot drift to three full stops.
const Rows kTail{"✓ Enabled", "  Launch at Login",     "---", "Windows fixed: 0", "Help\u2026",
                 "---",       "Quit Tarvello  \u2318Q"};

using MenuTest = ProgramTest;

TEST_F(MenuTest, WithoutThePermissionTheMenuHasElevenRowsInOrder) {
    startRendered(false);
    Rows expected{"Accessibility permission required", "Open Settings\u2026",
                  "Already Switched On? Get Help\u2026", "---"};
    expected.insert(expected.end(), kTail.begin(), kTail.end());
    EXPECT_EQ(sim::menuRows(), expected);
    const auto& items = sim::menuContent().children;
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[0].kind, ui::ViewKind::text);
    EXPECT_EQ(items[7].kind, ui::ViewKind::text);
    EXPECT_EQ(items[4].kind, ui::ViewKind::toggle);
    EXPECT_EQ(items[10].kind, ui::ViewKind::button);
    EXPECT_FALSE(sim::chooseMenuItem("Accessibility permission required"));
    EXPECT_FALSE(sim::chooseMenuItem("Windows fixed: 0"));
}

TEST_F(MenuTest, WithThePermissionTheMenuHasSevenRowsBeginningWithEnabled) {
    startRendered(true);
    EXPECT_EQ(sim::menuRows(), kTail);
}

TEST_F(MenuTest, NoItemCarriesAStyleOfItsOwn) {
    startRendered(false);
    for (const ui::View& item : sim::menuContent().children) {
        EXPECT_EQ(item.toggleStyle, ui::ToggleStyle::automatic);
        EXPECT_EQ(item.buttonStyle, ui::ButtonStyle::automatic);
        EXPECT_EQ(item.modifiers.font, ui::TextStyle::automatic);
        EXPECT_EQ(item.modifiers.foreground, ui::Color::automatic);
    }
}

TEST_F(MenuTest, EnabledFlipsThroughTheModelEvenWithoutThePermission) {
    startRendered(false);
    ASSERT_TRUE(sim::chooseMenuItem("Enabled"));
    EXPECT_FALSE(model()->enabled());
    EXPECT_FALSE(Watcher::shared().enabled.load());
    EXPECT_EQ(sim::defaultsWrites().back(), (std::pair<std::string, bool>{"enabled", false}));
    nextTurn();
    EXPECT_EQ(sim::menuRows()[4], "  Enabled");
    EXPECT_DOUBLE_EQ(sim::menuBarLabel().modifiers.opacity, 0.4);
    ASSERT_TRUE(sim::chooseMenuItem("Enabled"));
    nextTurn();
    EXPECT_TRUE(model()->enabled());
    EXPECT_EQ(sim::menuRows()[4], "✓ Enabled");
    EXPECT_DOUBLE_EQ(sim::menuBarLabel().modifiers.opacity, 0.4);
}

TEST_F(MenuTest, LaunchAtLoginRegistersAndFollowsARefusal) {
    startRendered(true);
    ASSERT_TRUE(sim::chooseMenuItem("Launch at Login"));
    nextTurn();
    EXPECT_TRUE(model()->launchAtLogin());
    EXPECT_EQ(sim::menuRows()[1], "✓ Launch at Login");
    EXPECT_EQ(sim::loginItemCalls().back(), "registerLoginItem");

    ASSERT_TRUE(sim::chooseMenuItem("Launch at Login"));
    nextTurn();
    EXPECT_EQ(sim::menuRows()[1], "  Launch at Login");

    sim::setRegisterFails(true);
    ASSERT_TRUE(sim::chooseMenuItem("Launch at Login"));
    sim::runFor(0.1);
    EXPECT_FALSE(model()->launchAtLogin());
    EXPECT_EQ(sim::menuRows()[1], "  Launch at Login");
}

TEST_F(MenuTest, TheCountLineShowsPlainDigitsAndFollowsTheWatcher) {
    startRendered(true);
    EXPECT_EQ(sim::menuRows()[3], "Windows fixed: 0");
    fixDialogs(1234);
    EXPECT_EQ(sim::menuRows()[3], "Windows fixed: 1234");
    fixDialogs(1234567);
    EXPECT_EQ(sim::menuRows()[3], "Windows fixed: 1234567");
}

TEST_F(MenuTest, IconOpacityIsExactlyOneWhileWorkingAndPointFourOtherwise) {
    EXPECT_EQ(menuIconOpacity(AppStatus::working), 1.0);
    EXPECT_EQ(menuIconOpacity(AppStatus::permissionNeeded), 0.4);
    EXPECT_EQ(menuIconOpacity(AppStatus::switchedOff), 0.4);

    startRendered(true);
    const ui::View& icon = sim::menuBarLabel();
    EXPECT_EQ(icon.kind, ui::ViewKind::image);
    EXPECT_EQ(icon.name, "MenuIcon");
    EXPECT_EQ(icon.imageSource, ui::ImageSource::asset);
    EXPECT_FALSE(icon.modifiers.frame.has_value());
    EXPECT_EQ(sim::menuBarLabel().modifiers.opacity, 1.0);

    // Switching flips the icon; a new count or login setting leaves it as it was.
    std::int64_t fixed = 0;
    for (double expected : {0.4, 1.0}) {
        ASSERT_TRUE(sim::chooseMenuItem("Enabled"));
        nextTurn();
        EXPECT_EQ(sim::menuBarLabel().modifiers.opacity, expected);
        fixDialogs(++fixed);
        ASSERT_TRUE(sim::chooseMenuItem("Launch at Login"));
        nextTurn();
        EXPECT_EQ(sim::menuBarLabel().modifiers.opacity, expected);
    }
}

// VoiceOver hears what the icon's strength shows: the name alone while working, why while dim.
TEST_F(MenuTest, TheIconsVoiceOverLabelSaysTheStatusTheIconShows) {
    struct Case {
        bool trusted;
        bool enabled;
        const char* label;
    };
    for (const Case& c :
         {Case{true, true, "Tarvello"}, Case{false, true, "Tarvello, permission needed"},
          Case{false, false, "Tarvello, permission needed"},
          Case{true, false, "Tarvello, switched off"}}) {
        SCOPED_TRACE(c.label);
        world_.restart();
        sim::setDefault("enabled", {platform::DefaultsObjectKind::boolean, c.enabled});
        startRendered(c.trusted);
        EXPECT_EQ(platform::plainText(sim::menuBarAccessibilityLabel()), c.label);
        endProgramInstance();
    }

    // The label follows the switch as the icon does.
    world_.restart();
    startRendered(true);
    ASSERT_TRUE(sim::chooseMenuItem("Enabled"));
    nextTurn();
    EXPECT_EQ(platform::plainText(sim::menuBarAccessibilityLabel()), "Tarvello, switched off");
    ASSERT_TRUE(sim::chooseMenuItem("Enabled"));
    nextTurn();
    EXPECT_EQ(platform::plainText(sim::menuBarAccessibilityLabel()), "Tarvello");
}

TEST_F(MenuTest, BothStatusesWithoutThePermissionDimTheIcon) {
    sim::setDefault("enabled", {platform::DefaultsObjectKind::boolean, false});
    startRendered(false);
    EXPECT_EQ(model()->currentStatus(), AppStatus::permissionNeeded);
    EXPECT_EQ(sim::menuBarLabel().modifiers.opacity, 0.4);
}

TEST_F(MenuTest, TheGrantBringsTheIconToFullStrengthInTheNextInstance) {
    startRendered(false);
    EXPECT_EQ(sim::menuBarLabel().modifiers.opacity, 0.4);
    sim::setTrusted(true);
    sim::runFor(4.0);
    ASSERT_TRUE(sim::instanceRunning());
    EXPECT_TRUE(model()->justGranted());
    EXPECT_EQ(sim::menuBarLabel().modifiers.opacity, 1.0);
    EXPECT_EQ(sim::menuRows(), kTail);
}

TEST_F(MenuTest, AWithdrawnPermissionBringsThePermissionGroupBackAndDimsTheIcon) {
    startRendered(true);
    sim::setTrusted(false);
    sim::runFor(2.0);
    ASSERT_FALSE(model()->trusted());
    const Rows rows = sim::menuRows();
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0], "Accessibility permission required");
    EXPECT_EQ(Rows(rows.begin() + 4, rows.end()), kTail);
    EXPECT_EQ(sim::menuBarLabel().modifiers.opacity, 0.4);
}

TEST_F(MenuTest, OpenSettingsOpensTheAccessibilityPageAndChangesNothing) {
    startRendered(false);
    const Rows before = sim::menuRows();
    ASSERT_TRUE(sim::chooseMenuItem("Open Settings\u2026"));
    nextTurn();
    EXPECT_EQ(sim::openedURLs(), (Rows{kSettingsURL}));
    EXPECT_FALSE(model()->trusted());
    EXPECT_EQ(sim::menuRows(), before);
}

TEST_F(MenuTest, BothHelpItemsShowTheOneHelpWindow) {
    startRendered(false);
    ASSERT_TRUE(sim::chooseMenuItem("Already Switched On? Get Help\u2026"));
    ASSERT_TRUE(sim::chooseMenuItem("Help\u2026"));
    ASSERT_EQ(sim::windows().size(), 1u);
    EXPECT_TRUE(sim::windows().front()->visible);
    EXPECT_EQ(sim::windows().front()->orderFrontCount, 2);
    EXPECT_EQ(sim::activationCount(), 2);
}

TEST_F(MenuTest, QuitTerminatesThroughCommandQAlone) {
    startRendered(true);
    const auto& quit = sim::menuContent().children.back();
    ASSERT_TRUE(quit.modifiers.keyEquivalent.has_value());
    EXPECT_EQ(quit.modifiers.keyEquivalent->key, "q");
    EXPECT_EQ(quit.modifiers.keyEquivalent->modifiers, ui::kCommandModifier);
    EXPECT_FALSE(sim::pressMenuKeyEquivalent("q", ui::kCommandModifier | ui::kShiftModifier));
    EXPECT_TRUE(sim::pressMenuKeyEquivalent("q", ui::kCommandModifier));
    sim::runFor(1.0);
    EXPECT_FALSE(sim::instanceRunning());
    EXPECT_TRUE(sim::launches().empty());
}

TEST_F(MenuTest, QuitFromTheMenuItemTerminatesToo) {
    startRendered(false);
    ASSERT_TRUE(sim::chooseMenuItem("Quit Tarvello"));
    sim::runFor(1.0);
    EXPECT_FALSE(sim::instanceRunning());
}

}  // namespace
}  // namespace tarvello
