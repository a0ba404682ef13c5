#include <gtest/gtest.h>

#include "platform/sim/scheduler.h"
#include "platform/sim/ui_control.h"
#include "platform/sim/workspace_control.h"
#include "platform/sim/world.h"
#include "platform/ui.h"
#include "platform/workspace.h"

namespace tarvello {
namespace {

using ui::localized;
using ui::View;

// Observed state for the hosts: a counter whose changes are announced before they are stored.
struct Counter {
    int value = 0;
    std::vector<std::function<void()>*> listeners;

    void set(int next) {
        for (auto* listener : listeners) (*listener)();
        value = next;
    }
    ui::Observe observe() {
        return [this](std::function<void()> willChange) -> ui::Observation {
            auto held = std::make_shared<std::function<void()>>(std::move(willChange));
            listeners.push_back(held.get());
            return std::shared_ptr<void>(
                held.get(), [this, held](void*) { std::erase(listeners, held.get()); });
        };
    }
};

class SimUi : public ::testing::Test {
  protected:
    sim::World world_;
};

TEST_F(SimUi, MenuRowsShowCheckMarksDividersAndKeyEquivalents) {
    bool chosen = false;
    const View menu =
        ui::vstack(ui::HorizontalAlignment::center, std::nullopt,
                   {ui::text(localized("Windows fixed: %lld", {std::int64_t{1234}})),
                    ui::vstack(ui::HorizontalAlignment::center, std::nullopt,
                               {ui::toggle(localized("Enabled"), true, nullptr),
                                ui::toggle(localized("Launch at Login"), false, nullptr)}),
                    ui::divider(),
                    ui::button(localized("Quit Tarvello"), [&] { chosen = true; })
                        .keyboardShortcut({"q", ui::kCommandModifier}),
                    ui::button(localized("Other"), nullptr)
                        .keyboardShortcut({"x", ui::kCommandModifier | ui::kShiftModifier |
                                                    ui::kOptionModifier | ui::kControlModifier})});
    EXPECT_EQ(sim::renderMenu(menu),
              (std::vector<std::string>{"Windows fixed: 1234", "✓ Enabled", "  Launch at Login",
                                        "---", "Quit Tarvello  ⌘Q", "Other  ⌃⌥⇧⌘X"}));
}

View sampleWindow() {
    return ui::scrollView(ui::vstack(
        ui::HorizontalAlignment::leading, 22,
        {ui::hstack(ui::VerticalAlignment::center, 14,
                    {ui::applicationIconImage(), ui::label(localized("Working"), "checkmark"),
                     ui::spacer(), ui::button(localized("Switch On"), nullptr)}),
         ui::text(localized("Remove it with **−**.")),
         ui::hstack(ui::VerticalAlignment::center, std::nullopt,
                    {ui::toggle(localized("Launch at Login"), true, nullptr),
                     ui::toggle(localized("Off"), false, nullptr)}),
         ui::disclosureGroup(
             ui::text(ui::verbatim("Question")).fontWeight(ui::FontWeight::medium),
             ui::vstack(ui::HorizontalAlignment::leading, 8,
                        {ui::text(localized("Answer")),
                         ui::hstack(ui::VerticalAlignment::center, std::nullopt, {})})),
         ui::divider(), ui::link(localized("Website"), "https://example.com/t"),
         ui::image("MenuIcon")}));
}

TEST_F(SimUi, WindowTextShowsBlocksInOrderWithClosedAndOpenGroups) {
    const std::string common =
        "(app icon) (checkmark) Working [Switch On]\n"
        "Remove it with **−**.\n"
        "[x] Launch at Login [ ] Off\n";
    const std::string tail = "----\n<Website → https://example.com/t>\n(image MenuIcon)\n";
    EXPECT_EQ(sim::renderWindow(sampleWindow(), {}), common + "▸ Question\n" + tail);
    EXPECT_EQ(sim::renderWindow(sampleWindow(), {"Question"}),
              common + "▾ Question\n  Answer\n" + tail);
}

TEST_F(SimUi, ControlsAreFoundByTitleOnlyWhileOnScreen) {
    const View root = ui::vstack(
        ui::HorizontalAlignment::leading, std::nullopt,
        {ui::button(localized("Open Settings"), nullptr),
         ui::disclosureGroup(
             ui::text(ui::verbatim("Entry")),
             ui::button(localized("Open Settings"), nullptr, ui::ButtonStyle::borderedProminent)),
         ui::text(localized("Plain"))});
    EXPECT_EQ(sim::findControl(root, "Open Settings", {}), &root.children[0]);
    EXPECT_EQ(sim::findControl(root, "Open Settings", {}, 1), nullptr);
    EXPECT_EQ(sim::findControl(root, "Open Settings", {"Entry"}, 1), &root.children[1].children[1]);
    EXPECT_EQ(sim::findControl(root, "Plain", {}), nullptr);
}

// The window, and the simulated state behind it.
struct ShownWindow {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::Window::Impl> sim;
};

ShownWindow makeWindow(Counter& counter, int& evaluations) {
    auto window =
        platform::Window::create({{0, 0}, {520, 700}}, 15, platform::kBackingStoreBuffered, false);
    window->setContentView(
        [&counter, &evaluations] {
            ++evaluations;
            return ui::vstack(
                ui::HorizontalAlignment::leading, std::nullopt,
                {ui::text(localized("Count %lld", {std::int64_t{counter.value}})),
                 ui::toggle(localized("Odd"), counter.value % 2 != 0,
                            [&counter](bool) { counter.set(counter.value + 1); }),
                 ui::disclosureGroup(ui::text(ui::verbatim("More")), ui::text(localized("Inside"))),
                 ui::link(localized("Website"), "https://example.com/t")});
        },
        counter.observe());
    window->makeKeyAndOrderFront();
    return {window, sim::windows().back()};
}

TEST_F(SimUi, AWindowRendersAgainOnTheNextMainQueueTurnOncePerTurn) {
    Counter counter;
    int evaluations = 0;
    auto [host, window] = makeWindow(counter, evaluations);
    EXPECT_EQ(evaluations, 1);
    counter.set(5);
    counter.set(6);
    EXPECT_NE(sim::windowText(*window).find("Count 0"), std::string::npos);
    sim::runUntilIdle();
    EXPECT_EQ(evaluations, 2);
    EXPECT_NE(sim::windowText(*window).find("Count 6"), std::string::npos);
}

TEST_F(SimUi, ClicksRunTogglesLinksAndDisclosureGroupsOfVisibleWindowsOnly) {
    Counter counter;
    int evaluations = 0;
    auto [host, window] = makeWindow(counter, evaluations);

    EXPECT_TRUE(sim::click(*window, "Odd"));
    sim::runUntilIdle();
    EXPECT_EQ(counter.value, 1);
    EXPECT_NE(sim::windowText(*window).find("[x] Odd"), std::string::npos);

    EXPECT_FALSE(sim::click(*window, "Inside"));
    EXPECT_TRUE(sim::click(*window, "More"));
    EXPECT_NE(sim::windowText(*window).find("▾ More\n  Inside"), std::string::npos);

    EXPECT_TRUE(sim::click(*window, "Website"));
    EXPECT_EQ(sim::openedURLs(), (std::vector<std::string>{"https://example.com/t"}));

    sim::closeOwnWindow(*window);
    EXPECT_FALSE(window->visible);
    EXPECT_FALSE(sim::click(*window, "Odd"));
    // Hidden windows keep following the state, and keep their open groups.
    counter.set(8);
    sim::runUntilIdle();
    EXPECT_NE(sim::windowText(*window).find("Count 8"), std::string::npos);
    EXPECT_NE(sim::windowText(*window).find("▾ More"), std::string::npos);
}

TEST_F(SimUi, ARenderChangesOnlyWhatChangedAndFocusAndOpenGroupsSurviveIt) {
    Counter counter;
    int evaluations = 0;
    auto [host, window] = makeWindow(counter, evaluations);
    ASSERT_TRUE(sim::click(*window, "More"));
    ASSERT_TRUE(sim::focus(*window, "Website"));

    counter.set(2);
    sim::runUntilIdle();
    EXPECT_EQ(window->lastChanges,
              (std::vector<ui::ViewChange>{{ui::ViewChangeKind::update, {0}, ui::kViewTextField}}));
    ASSERT_NE(sim::focusedControl(*window), nullptr);
    EXPECT_EQ(sim::controlTitle(*sim::focusedControl(*window)), "Website");
    EXPECT_NE(sim::windowText(*window).find("Count 2\n[ ] Odd\n▾ More\n  Inside"),
              std::string::npos);

    // A toggle's new state is set on it in place too.
    counter.set(3);
    sim::runUntilIdle();
    EXPECT_EQ(window->lastChanges,
              (std::vector<ui::ViewChange>{{ui::ViewChangeKind::update, {0}, ui::kViewTextField},
                                           {ui::ViewChangeKind::update, {1}, ui::kViewIsOnField}}));
    EXPECT_EQ(sim::controlTitle(*sim::focusedControl(*window)), "Website");
}

TEST_F(SimUi, FocusOnAReplacedOrHiddenViewFallsBackToTheWindow) {
    View shown = ui::vstack(ui::HorizontalAlignment::leading, std::nullopt,
                            {ui::button(localized("First"), nullptr),
                             ui::disclosureGroup(ui::text(ui::verbatim("Group")),
                                                 ui::button(localized("Inner"), nullptr))});
    Counter counter;
    auto window = platform::Window::create({}, 0, platform::kBackingStoreBuffered, false);
    window->setContentView([&shown] { return shown; }, counter.observe());
    window->makeKeyAndOrderFront();
    auto& live = *sim::windows().back();

    // Closing a group takes its content, and focus in it, out of the window.
    ASSERT_TRUE(sim::click(live, "Group"));
    ASSERT_TRUE(sim::focus(live, "Inner"));
    ASSERT_TRUE(sim::click(live, "Group"));
    EXPECT_EQ(sim::focusedControl(live), nullptr);

    ASSERT_TRUE(sim::focus(live, "First"));
    shown.children[0] = std::move(shown.children[0]).padding(4);
    counter.set(1);
    sim::runUntilIdle();
    EXPECT_EQ(live.lastChanges,
              (std::vector<ui::ViewChange>{{ui::ViewChangeKind::replace, {0}, 0}}));
    EXPECT_EQ(sim::focusedControl(live), nullptr);
    EXPECT_FALSE(sim::focus(live, "Inner"));
}

TEST_F(SimUi, AReleasedWindowStopsObserving) {
    Counter counter;
    {
        auto window = platform::Window::create({}, 0, platform::kBackingStoreBuffered, false);
        window->setContentView([] { return ui::divider(); }, counter.observe());
        EXPECT_EQ(counter.listeners.size(), 1u);
        EXPECT_EQ(sim::windows().size(), 1u);
    }
    EXPECT_TRUE(counter.listeners.empty());
    EXPECT_TRUE(sim::windows().empty());
}

TEST_F(SimUi, AWindowWithNothingToObserveRendersOnce) {
    int evaluations = 0;
    auto window = platform::Window::create({}, 0, platform::kBackingStoreBuffered, false);
    window->setContentView(
        [&evaluations] {
            ++evaluations;
            return ui::divider();
        },
        ui::Observe{});
    sim::runUntilIdle();
    EXPECT_EQ(evaluations, 1);
}

TEST_F(SimUi, WindowRequestsAreRecordedInOrder) {
    auto window =
        platform::Window::create({{0, 0}, {520, 700}}, 15, platform::kBackingStoreBuffered, false);
    window->setTitle("Tarvello Help");
    window->setReleasedWhenClosed(false);
    window->setContentMinSize({440, 400});
    window->center();
    window->makeKeyAndOrderFront();
    platform::activateApplication();
    EXPECT_EQ(sim::uiCalls(),
              (std::vector<std::string>{"create 520x700 style 15 backing 2 nodefer",
                                        "setTitle Tarvello Help", "setReleasedWhenClosed no",
                                        "setContentMinSize 440x400", "center",
                                        "makeKeyAndOrderFront", "activate"}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(sim::activationCount(), 1);
}

struct AppFixture {
    Counter counter;
    int bodies = 0;
    int observes = 0;
    int reopens = 0;
    int quits = 0;

    platform::Application application() {
        return platform::Application{
            [this] {
                ++bodies;
                return platform::MenuBarExtra{
                    ui::image("MenuIcon").opacity(counter.value ? 1.0 : 0.4),
                    ui::vstack(ui::HorizontalAlignment::center, std::nullopt,
                               {ui::toggle(localized("Enabled"), counter.value != 0,
                                           [this](bool on) { counter.set(on ? 1 : 0); }),
                                ui::button(localized("Quit Tarvello"), [this] { ++quits; })
                                    .keyboardShortcut({"q", ui::kCommandModifier})}),
                    localized("Tarvello")};
            },
            [this](std::function<void()> willChange) {
                ++observes;
                EXPECT_EQ(bodies, 1);
                return counter.observe()(std::move(willChange));
            },
            [this] { ++reopens; },
            {}};
    }
};

TEST_F(SimUi, TheApplicationSceneFollowsItsStateAndRunsItsItems) {
    AppFixture app;
    EXPECT_EQ(platform::runApplication(app.application()), 0);
    EXPECT_TRUE(sim::applicationInstalled());
    EXPECT_EQ(app.observes, 1);
    EXPECT_DOUBLE_EQ(sim::menuBarLabel().modifiers.opacity, 0.4);

    EXPECT_TRUE(sim::chooseMenuItem("Enabled"));
    EXPECT_EQ(sim::menuRows().front(), "  Enabled");
    sim::runUntilIdle();
    EXPECT_EQ(sim::menuRows().front(), "✓ Enabled");
    EXPECT_DOUBLE_EQ(sim::menuBarLabel().modifiers.opacity, 1.0);
    EXPECT_EQ(app.bodies, 2);

    EXPECT_FALSE(sim::pressMenuKeyEquivalent("q", ui::kCommandModifier | ui::kShiftModifier));
    EXPECT_TRUE(sim::pressMenuKeyEquivalent("q", ui::kCommandModifier));
    EXPECT_EQ(app.quits, 1);
    EXPECT_FALSE(sim::chooseMenuItem("Missing"));

    sim::reopenApplication();
    EXPECT_EQ(app.reopens, 1);

    sim::endApplication();
    EXPECT_FALSE(sim::applicationInstalled());
    EXPECT_TRUE(app.counter.listeners.empty());
}

TEST_F(SimUi, OnlyTextsThatParseAsURLsAreOpened) {
    EXPECT_TRUE(platform::openURL(
        "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_"
        "Accessibility"));
    EXPECT_TRUE(platform::openURL("mailto:support@example.com?subject=Tarvello%202.1%20(57)"));
    EXPECT_FALSE(platform::openURL("not a url"));
    EXPECT_FALSE(platform::openURL("no-scheme"));
    EXPECT_FALSE(platform::openURL("1http://x"));
    EXPECT_EQ(sim::openedURLs().size(), 2u);
    platform::activateFileViewerSelectingURLs({"/Applications/Tarvello.app"});
    EXPECT_EQ(sim::revealedFiles(),
              (std::vector<std::vector<std::string>>{{"/Applications/Tarvello.app"}}));
}

}  // namespace
}  // namespace tarvello
