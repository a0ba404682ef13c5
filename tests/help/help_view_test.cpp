#include <gtest/gtest.h>

#include "../main/program_fixture.h"
#include "help/help_view.h"
#include "platform/sim/bundle_control.h"
#include "platform/sim/login_item_control.h"
#include "platform/sim/world.h"

namespace tarvello {
namespace {

using ui::Color;
using ui::View;
using ui::ViewKind;

const std::string kSettingsURL =
    "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_"
    "Accessibility";

class HelpViewTest : public ProgramTest {
  protected:
    static const View& blocks() { return helpWindow().content->children.at(0); }
    static const View& block(std::size_t index) { return blocks().children.at(index); }
    static std::string blockText(const View& view) {
        return sim::renderWindow(view, helpWindow().openGroups);
    }
};

struct HeaderCase {
    bool trusted;
    bool enabled;
    const char* line;
    const char* symbol;
    Color color;
    const char* button;
};

TEST_F(HelpViewTest, TheHeaderShowsEachStatusWithItsSymbolColourAndButton) {
    for (const HeaderCase& c : {
             HeaderCase{true, true,
                        "(app icon) Tarvello (checkmark.circle.fill) Working "
                        "\u00B7 0 dialogs fixed\n",
                        "checkmark.circle.fill", Color::green, nullptr},
             HeaderCase{false, true,
                        "(app icon) Tarvello (exclamationmark.triangle.fill) "
                        "Permission needed [Open Settings]\n",
                        "exclamationmark.triangle.fill", Color::orange, "Open Settings"},
             HeaderCase{false, false,
                        "(app icon) Tarvello (exclamationmark.triangle.fill) "
                        "Permission needed [Open Settings]\n",
                        "exclamationmark.triangle.fill", Color::orange, "Open Settings"},
             HeaderCase{true, false,
                        "(app icon) Tarvello (pause.circle.fill) Switched off "
                        "[Switch On]\n",
                        "pause.circle.fill", Color::secondary, "Switch On"},
         }) {
        SCOPED_TRACE(c.line);
        world_.restart();
        sim::setDefault("enabled", {platform::DefaultsObjectKind::boolean, c.enabled});
        startRendered(c.trusted);
        const View& header = block(0);
        EXPECT_EQ(blockText(header), c.line);
        EXPECT_EQ(header.kind, ViewKind::hstack);
        EXPECT_EQ(header.spacing, 14);
        EXPECT_EQ(header.verticalAlignment, ui::VerticalAlignment::center);
        const View& icon = header.children.at(0);
        EXPECT_TRUE(icon.resizable);
        EXPECT_EQ(icon.modifiers.frame->width, 56);
        EXPECT_EQ(icon.modifiers.frame->height, 56);
        const View& name = header.children.at(1).children.at(0);
        EXPECT_EQ(name.modifiers.font, ui::TextStyle::title2);
        EXPECT_EQ(name.modifiers.weight, ui::FontWeight::bold);
        const View& status = header.children.at(1).children.at(1);
        EXPECT_EQ(status.kind, ViewKind::label);
        EXPECT_EQ(status.name, c.symbol);
        EXPECT_EQ(status.modifiers.foreground, c.color);
        EXPECT_EQ(header.children.at(2).kind, ViewKind::spacer);
        EXPECT_EQ(header.children.size(), c.button ? 4u : 3u);
        if (c.button) {
            EXPECT_EQ(header.children.back().buttonStyle, ui::ButtonStyle::borderedProminent);
        }
        endProgramInstance();
    }
}

// The text keeps its words whatever the number, which has plain digits.
TEST_F(HelpViewTest, TheWorkingCountKeepsItsWordsAndHasNoSeparators) {
    startRendered(true);
    for (const std::int64_t fixed : {0, 1, 2, 12345}) {
        fixDialogs(fixed);
        EXPECT_TRUE(shows("Working \u00B7 " + std::to_string(fixed) + " dialogs fixed")) << fixed;
    }
}

TEST_F(HelpViewTest, SwitchOnTurnsTheHeaderGreenAndTicksTheMenu) {
    sim::setDefault("enabled", {platform::DefaultsObjectKind::boolean, false});
    startRendered(true);
    ASSERT_TRUE(sim::click(helpWindow(), "Switch On"));
    EXPECT_TRUE(model()->enabled());
    nextTurn();
    EXPECT_TRUE(shows("(checkmark.circle.fill) Working"));
    EXPECT_FALSE(shows("[Switch On]"));
    EXPECT_EQ(sim::menuRows()[0], "✓ Enabled");
}

TEST_F(HelpViewTest, OpenSettingsInTheHeaderOpensTheAccessibilityPageOnly) {
    startRendered(false);
    ASSERT_TRUE(sim::click(helpWindow(), "Open Settings"));
    nextTurn();
    EXPECT_EQ(sim::openedURLs(), (std::vector<std::string>{kSettingsURL}));
    EXPECT_TRUE(shows("Permission needed"));
}

TEST_F(HelpViewTest, AnOrdinaryStartHasNoBanner) {
    startRendered(true);
    EXPECT_EQ(blocks().children.size(), 6u);
    EXPECT_EQ(blockText(block(1)).substr(0, 14), "How it works\nI");
}

TEST_F(HelpViewTest, TheBannerFollowsTheStatusInARunAfterTheGrant) {
    startRendered(true, {"--just-granted"});
    const std::string banner =
        "(hand.thumbsup.fill) Permission granted. Tarvello is now working: open any Save dialog "
        "in column view to see it.\n";
    ASSERT_EQ(blocks().children.size(), 7u);
    EXPECT_EQ(blockText(block(1)), banner);
    const View& shown = block(1);
    EXPECT_EQ(shown.modifiers.padding->top, 12);
    EXPECT_EQ(shown.modifiers.padding->trailing, 12);
    EXPECT_EQ(shown.modifiers.frame->maxWidth, ui::kInfinity);
    EXPECT_EQ(shown.modifiers.frame->alignment, ui::FrameAlignment::leading);
    EXPECT_EQ(shown.modifiers.background->color, Color::green);
    EXPECT_EQ(shown.modifiers.background->opacity, 0.15);
    EXPECT_EQ(shown.modifiers.background->cornerRadius, 8);
    EXPECT_TRUE(shown.modifiers.background->continuousCorners);

    ASSERT_TRUE(sim::chooseMenuItem("Enabled"));
    nextTurn();
    EXPECT_EQ(blocks().children.size(), 6u);
    EXPECT_FALSE(shows("Permission granted."));
    ASSERT_TRUE(sim::chooseMenuItem("Enabled"));
    nextTurn();
    EXPECT_EQ(blockText(block(1)), banner);
}

TEST_F(HelpViewTest, TheSetupStepsShowMonospacedNumbersAndBoldSpans) {
    startRendered(true);
    const View& setup = block(2);
    EXPECT_EQ(blockText(setup),
              "Setup\n"
              "1. Allow Tarvello in System Settings \u25B8 Privacy & Security \u25B8 **Device "
              "Control and Data Access** (on macOS 14 to 26: **Accessibility**).\n"
              "2. Tarvello restarts by itself once the permission is on.\n"
              "3. Turn on **Launch at Login** in the menu bar menu so it is always ready.\n"
              "[Open Settings] [ ] Launch at Login\n");
    EXPECT_EQ(setup.spacing, 10);
    EXPECT_TRUE(setup.modifiers.fixedVerticalSize);
    EXPECT_EQ(setup.children.at(0).modifiers.font, ui::TextStyle::headline);
    EXPECT_TRUE(setup.children.at(0).text.verbatim);
    const View& step = setup.children.at(1);
    EXPECT_EQ(step.verticalAlignment, ui::VerticalAlignment::firstTextBaseline);
    EXPECT_EQ(step.spacing, 8);
    EXPECT_TRUE(step.children.at(0).modifiers.monospacedDigit);
    EXPECT_EQ(step.children.at(0).modifiers.foreground, Color::secondary);
    const View& checkbox = setup.children.at(4).children.at(1);
    EXPECT_EQ(checkbox.toggleStyle, ui::ToggleStyle::checkbox);
    EXPECT_EQ(checkbox.modifiers.padding->leading, 8);
    EXPECT_EQ(checkbox.modifiers.padding->top, 0);
}

TEST_F(HelpViewTest, TheLaunchAtLoginCheckboxAndTheMenuItemFollowEachOther) {
    startRendered(true);
    ASSERT_TRUE(sim::click(helpWindow(), "Launch at Login"));
    nextTurn();
    EXPECT_EQ(sim::loginItemCalls().back(), "registerLoginItem");
    EXPECT_EQ(sim::menuRows()[1], "✓ Launch at Login");
    EXPECT_TRUE(shows("[x] Launch at Login"));
    ASSERT_TRUE(sim::chooseMenuItem("Launch at Login"));
    nextTurn();
    EXPECT_TRUE(shows("[ ] Launch at Login"));
}

TEST_F(HelpViewTest, CommonProblemsStartClosedAndOpenToTheirAnswersAndButtons) {
    startRendered(true);
    auto& window = helpWindow();
    EXPECT_EQ(blockText(block(3)),
              "Common problems\n"
              "\u25B8 The menu bar icon is dimmed\n"
              "\u25B8 Tarvello is switched on in Settings, but nothing happens\n"
              "\u25B8 It doesn't work in apps that were already open\n"
              "\u25B8 A dialog still opens scrolled to the left\n");
    ASSERT_TRUE(sim::click(window, "Tarvello is switched on in Settings, but nothing happens"));
    ASSERT_TRUE(sim::click(window, "The menu bar icon is dimmed"));
    EXPECT_EQ(blockText(block(3)),
              "Common problems\n"
              "\u25BE The menu bar icon is dimmed\n"
              "  A dimmed icon means that Tarvello is switched off or does not have the "
              "accessibility permission. The status at the top of this window tells you which.\n"
              "\u25BE Tarvello is switched on in Settings, but nothing happens\n"
              "  This can happen after an update: macOS keeps the permission for the old copy of "
              "the app. In Device Control and Data Access, select Tarvello and remove it with "
              "**\u2212**. Then click **+** and choose Tarvello from Applications (or drag it "
              "into the list), and switch it on.\n"
              "  [Open Settings] [Show Tarvello in Finder]\n"
              "\u25B8 It doesn't work in apps that were already open\n"
              "\u25B8 A dialog still opens scrolled to the left\n");
    ASSERT_TRUE(sim::click(window, "The menu bar icon is dimmed"));
    EXPECT_TRUE(shows("\u25B8 The menu bar icon is dimmed"));

    const View& entry = block(3).children.at(1);
    EXPECT_EQ(entry.children.at(0).modifiers.weight, ui::FontWeight::medium);
    EXPECT_TRUE(entry.children.at(0).text.verbatim);
    const View& content = entry.children.at(1);
    EXPECT_EQ(content.spacing, 8);
    EXPECT_EQ(content.modifiers.padding->top, 4);
    EXPECT_EQ(content.modifiers.padding->leading, 0);
    EXPECT_EQ(content.modifiers.frame->maxWidth, ui::kInfinity);
    EXPECT_EQ(content.modifiers.frame->alignment, ui::FrameAlignment::leading);
    EXPECT_TRUE(content.children.at(0).modifiers.fixedVerticalSize);
}

TEST_F(HelpViewTest, TheRemainingTextsReadExactlyWithPlainApostrophes) {
    startRendered(true);
    auto& window = helpWindow();
    EXPECT_EQ(blockText(block(1)),
              "How it works\n"
              "In column view, macOS often opens Open and Save dialogs scrolled all the way to the "
              "left, so the folder you are in is hidden off to the right. Tarvello notices every "
              "new Open or Save dialog and scrolls its columns to the right edge. It only touches "
              "file dialogs in column view; your files, Finder windows and settings are left "
              "alone.\n");
    ASSERT_TRUE(sim::click(window, "It doesn't work in apps that were already open"));
    ASSERT_TRUE(sim::click(window, "A dialog still opens scrolled to the left"));
    EXPECT_TRUE(
        shows("\u25BE It doesn't work in apps that were already open\n"
              "  Restart Tarvello once. It does this by itself when the permission is "
              "first granted.\n"
              "  [Restart Tarvello]\n"
              "\u25BE A dialog still opens scrolled to the left\n"
              "  Tarvello only acts on dialogs in column view. If the dialog shows a list "
              "or icons, switch it to columns with the view buttons at the top of the "
              "dialog. If one particular app still doesn't work, tell us which app and "
              "version.\n"
              "----\n"));
}

TEST_F(HelpViewTest, ShowInFinderRevealsExactlyTheBundle) {
    sim::setBundlePath("/Applications/My Tools/Tarvello.app");
    startRendered(true);
    auto& window = helpWindow();
    ASSERT_TRUE(sim::click(window, "Tarvello is switched on in Settings, but nothing happens"));
    ASSERT_TRUE(sim::click(window, "Show Tarvello in Finder"));
    EXPECT_EQ(sim::revealedFiles(),
              (std::vector<std::vector<std::string>>{{"/Applications/My Tools/Tarvello.app"}}));
    ASSERT_TRUE(sim::click(window, "Open Settings", 1));
    EXPECT_EQ(sim::openedURLs(), (std::vector<std::string>{kSettingsURL}));
}

TEST_F(HelpViewTest, RestartRelaunchesWithoutJustGranted) {
    startRendered(true, {"--just-granted"});
    auto& window = helpWindow();
    ASSERT_TRUE(sim::click(window, "It doesn't work in apps that were already open"));
    ASSERT_TRUE(sim::click(window, "Restart Tarvello"));
    ASSERT_EQ(sim::launches().size(), 1u);
    EXPECT_EQ(sim::launches()[0].arguments.back(), "");
    sim::runFor(2.0);
    ASSERT_TRUE(sim::instanceRunning());
    EXPECT_FALSE(model()->justGranted());
    EXPECT_TRUE(sim::windows().empty());
}

}  // namespace
}  // namespace tarvello
