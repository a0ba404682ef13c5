#include <gtest/gtest.h>

#include "../main/program_fixture.h"
#include "help/help_window.h"

namespace tarvello {
namespace {

using HelpWindowTest = ProgramTest;

TEST_F(HelpWindowTest, TheFirstShowCreatesCentresActivatesAndShowsInThatOrder) {
    startRendered(true);
    HelpWindow::shared().show(model());
    EXPECT_EQ(sim::uiCalls(),
              (std::vector<std::string>{
                  "create 520x700 style 15 backing 2 nodefer", "setTitle Tarvello Help",
                  "setReleasedWhenClosed no", "setContentMinSize 440x400", "setContentView",
                  "center", "activate", "makeKeyAndOrderFront", "orderFrontRegardless"}));
    const auto& window = *sim::windows().front();
    EXPECT_EQ(window.contentRect.origin.x, 0);
    EXPECT_EQ(window.contentRect.origin.y, 0);
    EXPECT_EQ(window.contentRect.size.width, 520);
    EXPECT_EQ(window.contentRect.size.height, 700);
    EXPECT_EQ(window.styleMask, 15u);
    EXPECT_EQ(window.backing, 2);
    EXPECT_FALSE(window.defer);
    EXPECT_EQ(window.title, "Tarvello Help");
    EXPECT_FALSE(window.releasedWhenClosed);
    EXPECT_EQ(window.contentMinSize.width, 440);
    EXPECT_EQ(window.contentMinSize.height, 400);
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.key);
}

TEST_F(HelpWindowTest, ShowingAgainOnlyBringsTheOneWindowBackAndActivates) {
    startRendered(true);
    HelpWindow::shared().show(model());
    HelpWindow::shared().show(model());
    ASSERT_EQ(sim::windows().size(), 1u);
    EXPECT_EQ(sim::uiCalls().size(), 12u);
    EXPECT_EQ(sim::uiCalls()[9], "activate");
    EXPECT_EQ(sim::uiCalls()[10], "makeKeyAndOrderFront");
    EXPECT_EQ(sim::uiCalls()[11], "orderFrontRegardless");

    auto& window = *sim::windows().front();
    sim::closeOwnWindow(window);
    EXPECT_FALSE(window.visible);
    ASSERT_TRUE(sim::chooseMenuItem("Help\u2026"));
    ASSERT_EQ(sim::windows().size(), 1u);
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.centerCount, 1);
    EXPECT_EQ(sim::activationCount(), 3);
}

TEST_F(HelpWindowTest, TheFirstRunOpensTheWindowOnceAfterStartUp) {
    startRendered(false, {}, true);
    ASSERT_EQ(sim::windows().size(), 1u);
    EXPECT_TRUE(sim::windows().front()->visible);
    EXPECT_EQ(sim::activationCount(), 1);
}

TEST_F(HelpWindowTest, ReopeningTheRunningApplicationShowsTheHelpWindow) {
    startRendered(true);
    EXPECT_TRUE(sim::windows().empty());
    sim::reopenApplication();
    ASSERT_EQ(sim::windows().size(), 1u);
    EXPECT_TRUE(sim::windows().front()->visible);
}

TEST_F(HelpWindowTest, AChangeOfTheModelReachesTheOpenWindowAndTheMenuOnTheNextTurn) {
    startRendered(true);
    EXPECT_TRUE(shows("Working \u00B7 0 dialogs fixed"));
    fixDialogs(2);
    EXPECT_TRUE(shows("Working \u00B7 2 dialogs fixed"));
    ASSERT_TRUE(sim::chooseMenuItem("Enabled"));
    nextTurn();
    EXPECT_TRUE(shows("(pause.circle.fill) Switched off"));
    EXPECT_EQ(sim::menuRows()[0], "  Enabled");
}

TEST_F(HelpWindowTest, AHiddenWindowKeepsFollowingTheModelAndItsOpenEntries) {
    startRendered(true);
    auto& window = helpWindow();
    ASSERT_TRUE(sim::click(window, "A dialog still opens scrolled to the left"));
    sim::closeOwnWindow(window);
    fixDialogs(7);
    ASSERT_TRUE(sim::chooseMenuItem("Help\u2026"));
    EXPECT_TRUE(shows("Working \u00B7 7 dialogs fixed"));
    EXPECT_TRUE(shows("\u25BE A dialog still opens scrolled to the left"));
}

TEST_F(HelpWindowTest, TheContentScrollsVerticallyInsideTheMinimumFrame) {
    startRendered(true);
    const ui::View& root = *helpWindow().content;
    EXPECT_EQ(root.kind, ui::ViewKind::scrollView);
    ASSERT_TRUE(root.modifiers.frame.has_value());
    EXPECT_EQ(root.modifiers.frame->minWidth, 440);
    EXPECT_EQ(root.modifiers.frame->minHeight, 400);
    EXPECT_FALSE(root.modifiers.frame->maxWidth.has_value());
    EXPECT_FALSE(root.modifiers.frame->width.has_value());
    EXPECT_EQ(root.modifiers.frame->alignment, ui::FrameAlignment::center);

    const ui::View& stack = root.children.at(0);
    EXPECT_EQ(stack.kind, ui::ViewKind::vstack);
    EXPECT_EQ(stack.horizontalAlignment, ui::HorizontalAlignment::leading);
    EXPECT_EQ(stack.spacing, 22);
    ASSERT_TRUE(stack.modifiers.padding.has_value());
    const ui::EdgeInsets& padding = *stack.modifiers.padding;
    EXPECT_EQ(std::vector<double>({padding.top, padding.leading, padding.bottom, padding.trailing}),
              std::vector<double>({24, 24, 24, 24}));
    ASSERT_EQ(stack.children.size(), 6u);
    EXPECT_EQ(stack.children[4].kind, ui::ViewKind::divider);
}

// Re-rendering after a change updates the window's views in place: a fixed dialog touches the
// status label only, so keyboard focus and the open answers stay where the user left them.
TEST_F(HelpWindowTest, ACountChangeTouchesOnlyItsLabelAndKeepsFocusAndOpenGroups) {
    startRendered(true);
    auto& window = helpWindow();
    const std::string problem = "Tarvello is switched on in Settings, but nothing happens";
    ASSERT_TRUE(sim::click(window, problem));
    ASSERT_TRUE(sim::focus(window, "Show Tarvello in Finder"));

    fixDialogs(1);
    ASSERT_EQ(window.lastChanges.size(), 1u);
    const ui::ViewChange& change = window.lastChanges[0];
    EXPECT_EQ(change.kind, ui::ViewChangeKind::update);
    EXPECT_EQ(change.fields, ui::kViewTextField);
    const ui::View* changed = &*window.content;
    for (std::size_t index : change.path) changed = &changed->children.at(index);
    EXPECT_EQ(changed->kind, ui::ViewKind::label);
    EXPECT_EQ(platform::plainText(changed->text), "Working \u00B7 1 dialogs fixed");

    ASSERT_NE(sim::focusedControl(window), nullptr);
    EXPECT_EQ(sim::controlTitle(*sim::focusedControl(window)), "Show Tarvello in Finder");
    EXPECT_TRUE(shows("\u25BE " + problem));
}

// Switching off adds the header's button: one insert in the header row, the rest stays.
TEST_F(HelpWindowTest, AStatusChangeReplacesOnlyTheHeaderPartsThatChange) {
    startRendered(true);
    auto& window = helpWindow();
    ASSERT_TRUE(sim::focus(window, "Launch at Login"));
    model()->setEnabled(false);
    nextTurn();
    ASSERT_FALSE(window.lastChanges.empty());
    for (const ui::ViewChange& change : window.lastChanges) {
        SCOPED_TRACE(::testing::PrintToString(change.path));
        ASSERT_GE(change.path.size(), 3u);
        EXPECT_EQ(change.path[1], 0u);  // inside the header block
    }
    EXPECT_EQ(window.lastChanges[0].kind, ui::ViewChangeKind::insert);
    EXPECT_TRUE(shows("[Switch On]"));
    ASSERT_NE(sim::focusedControl(window), nullptr);
    EXPECT_EQ(sim::controlTitle(*sim::focusedControl(window)), "Launch at Login");
}

}  // namespace
}  // namespace tarvello
