/*
 * Checks the list of changes that turns one tree of views into another, first as data and then
 * applied to a live window. One table of cases serves both tests: each case edits a fresh copy of
 * the same base tree and names the changes expected, in order. A change names its view by the
 * child indexes from the root down, and these hold for the tree as the changes before it have left
 * it, so the order is part of the result.
 */
#include "ui/view_diff.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/sim/scheduler.h"
#include "platform/sim/ui_control.h"
#include "platform/sim/world.h"

namespace tarvello::platform {
// For readable failures: "update 0.2.1 fields 5".
std::ostream& operator<<(std::ostream& out, const ui::ViewChange& change) {
    // Indexed by the enum's value, so the names must stand in the order of the enumerators.
    static const char* const kKinds[] = {"update", "replace", "insert", "remove"};
    out << kKinds[static_cast<int>(change.kind)] << " ";
    for (std::size_t index : change.path) out << "." << index;
    if (change.fields) out << " fields " << change.fields;
    return out;
}
}  // namespace tarvello::platform

namespace tarvello {
namespace {

using ui::localized;
using ui::View;
using ui::ViewChange;
using ui::ViewChangeKind;

// Only an update carries field bits; the three helpers below pass 0, since those changes concern a
// whole view.
ui::ViewChange update(ui::ViewPath path, unsigned fields) {
    return {ui::ViewChangeKind::update, std::move(path), fields};
}
ui::ViewChange replace(ui::ViewPath path) {
    return {ui::ViewChangeKind::replace, std::move(path), 0};
}
ui::ViewChange insert(ui::ViewPath path) {
    return {ui::ViewChangeKind::insert, std::move(path), 0};
}
ui::ViewChange remove(ui::ViewPath path) {
    return {ui::ViewChangeKind::remove, std::move(path), 0};
}

// A window's worth of views: a header row, a group with controls inside, a footer row.
ui::View base() {
    // The paths in the cases follow from this nesting: {} is the scroll view, {0} its stack, {0,
    // 0} to {0, 2} the three blocks. A group has its title at 0 and its content at 1, so the
    // toggle is {0, 1, 1, 1}. Adding or moving a view here shifts the expected paths.
    return ui::scrollView(ui::vstack(
        ui::HorizontalAlignment::leading, 22,
        {ui::hstack(ui::VerticalAlignment::center, 14,
                    {ui::label(localized("Working · %lld dialogs fixed", {std::int64_t{0}}),
                               "checkmark.circle.fill")
                         .foregroundColor(ui::Color::green),
                     ui::spacer(), ui::button(localized("Switch On"), nullptr)}),
         ui::disclosureGroup(ui::text(ui::verbatim("Question")),
                             ui::vstack(ui::HorizontalAlignment::leading, 8,
                                        {ui::text(localized("Answer")),
                                         ui::toggle(localized("Launch at Login"), false, nullptr),
                                         ui::button(localized("Open Settings"), nullptr)})),
         ui::hstack(ui::VerticalAlignment::center, 16,
                    {ui::link(localized("Website"), "https://example.com/a"),
                     ui::text(localized("Version %@", {std::string("1.0")}))})
             .font(ui::TextStyle::callout)}));
}

ui::View& blocks(ui::View& root) {
    return root.children[0];
}

// The function edits the tree it is given in place. The expected list is compared with its order.
struct DiffCase {
    const char* name;
    std::function<void(ui::View&)> change;
    std::vector<ui::ViewChange> expected;
};

std::vector<DiffCase> diffCases() {
    // Captured by value below, because the functions run after this one has returned.
    const ui::View banner = ui::label(localized("Permission granted."), "hand.thumbsup.fill")
                                .padding(12)
                                .background({ui::Color::green, 0.15, 8, true});
    return {
        {"nothing", [](ui::View&) {}, {}},
        {"count",
         [](ui::View& v) { blocks(v).children[0].children[0].text.arguments = {std::int64_t{1}}; },
         {update({0, 0, 0}, ui::kViewTextField)}},
        {"toggle inside a group",
         [](ui::View& v) { blocks(v).children[1].children[1].children[1].isOn = true; },
         {update({0, 1, 1, 1}, ui::kViewIsOnField)}},
        {"symbol and colour of one label",
         [](ui::View& v) {
             // Two fields of one view give a single update with both bits set.
             ui::View& status = blocks(v).children[0].children[0];
             status.name = "pause.circle.fill";
             status.modifiers.foreground = ui::Color::secondary;
         },
         {update({0, 0, 0}, ui::kViewNameField | ui::kViewStyleField)}},
        {"link target, opacity, shortcut",
         [](ui::View& v) {
             ui::View& link = blocks(v).children[2].children[0];
             link.url = "https://example.com/b";
             link.modifiers.opacity = 0.5;
             link.modifiers.keyEquivalent = ui::KeyEquivalent{"w"};
         },
         {update({0, 2, 0},
                 ui::kViewUrlField | ui::kViewOpacityField | ui::kViewKeyEquivalentField)}},
        {"a block inserted before others that change",
         [banner](ui::View& v) {
             // The insertion moves the footer from index 2 to 3. It is listed first, so the
             // footer's update is addressed as {0, 3, 0}, its place once the banner is in.
             blocks(v).children.insert(blocks(v).children.begin() + 1, banner);
             blocks(v).children[0].children[0].text.arguments = {std::int64_t{2}};
             blocks(v).children[3].children[0].url = "https://example.com/b";
         },
         {insert({0, 1}), update({0, 0, 0}, ui::kViewTextField),
          update({0, 3, 0}, ui::kViewUrlField)}},
        {"a button removed from a row, another block removed",
         [](ui::View& v) {
             // Changes to a stack's own children come before those inside the children that stay,
             // so the block goes first although the button is removed first here.
             blocks(v).children[0].children.pop_back();
             blocks(v).children.erase(blocks(v).children.begin() + 1);
         },
         {remove({0, 1}), remove({0, 0, 2})}},
        {"two blocks removed",
         [](ui::View& v) { blocks(v).children.resize(1); },
         {remove({0, 2}), remove({0, 1})}},
        {"a button with another title is another button",
         [](ui::View& v) { blocks(v).children[0].children[2].text = localized("Open Settings"); },
         {remove({0, 0, 2}), insert({0, 0, 2})}},
        {"a group with another title is another group",
         [](ui::View& v) { blocks(v).children[1].children[0].text = ui::verbatim("Other"); },
         {remove({0, 1}), insert({0, 1})}},
        {"a group's title that becomes a button: the group is swapped whole",
         [](ui::View& v) {
             blocks(v).children[1].children[0] = ui::button(localized("Question"), nullptr);
         },
         {replace({0, 1})}},
        {"a scroll view's content with a new padding: the root is swapped",
         [](ui::View& v) { blocks(v) = std::move(blocks(v)).padding(24); },
         {replace({})}},
        {"padding added wraps the view anew",
         [](ui::View& v) {
             // Unlike a colour or an opacity, padding cannot be updated in place; here only the
             // answer is replaced and the group around it stays.
             ui::View& answer = blocks(v).children[1].children[1].children[0];
             answer = std::move(answer).padding(4);
         },
         {replace({0, 1, 1, 0})}},
        {"a container's font reaches every text inside it",
         [](ui::View& v) { blocks(v).children[2].modifiers.font = ui::TextStyle::headline; },
         {replace({0, 2})}},
        {"the spacing of a group's content: the group is swapped whole",
         [](ui::View& v) { blocks(v).children[1].children[1].spacing = 4; },
         {replace({0, 1})}},
        {"the spacing of a stack's child",
         [](ui::View& v) { blocks(v).children[0].spacing = 4; },
         {replace({0, 0})}},
        {"a new root kind", [](ui::View& v) { v = ui::divider(); }, {replace({})}},
    };
}

TEST(ViewDiff, ChangesInPlaceWhereTheShapeStaysAndReplacesOnlyWhereItChanges) {
    for (const DiffCase& c : diffCases()) {
        SCOPED_TRACE(c.name);
        ui::View after = base();
        c.change(after);
        // Both trees are built separately, so the case without changes also shows that views are
        // compared by content.
        EXPECT_EQ(ui::diffViews(base(), after), c.expected);
    }
}

// Compares only the number of children at each level, not kinds or contents.
bool sameShape(const platform::LiveView& live, const ui::View& view) {
    // Must come first, since the loop indexes the live children by the view's count.
    if (live.children.size() != view.children.size()) return false;
    for (std::size_t i = 0; i < view.children.size(); ++i)
        if (!sameShape(live.children[i], view.children[i])) return false;
    return true;
}

// Every id of the live views, depth first.
void ids(const platform::LiveView& live, std::vector<int>& out) {
    // A parent comes before its children, so two lists are equal only if the same views stand in
    // the same places.
    out.push_back(live.id);
    for (const platform::LiveView& child : live.children) ids(child, out);
}

// Applied in order to the live views, the changes give the new tree's shape, and views that
// were neither replaced nor removed keep their identity.
TEST(ViewDiff, TheChangesAppliedInOrderRebuildTheNewTreeAndNothingElse) {
    const sim::World world;
    for (const DiffCase& c : diffCases()) {
        SCOPED_TRACE(c.name);
        ui::View shown = base();
        auto window = platform::Window::create({}, 0, platform::kBackingStoreBuffered, false);
        std::function<void()> changed;
        // The window reads the tree through a reference, so the edit below is what it gets when it
        // asks again.
        window->setContentView([&shown] { return shown; },
                               [&changed](std::function<void()> willChange) -> ui::Observation {
                                   // Kept so that the test can announce the change itself, at the
                                   // moment it chooses.
                                   changed = std::move(willChange);
                                   return std::make_shared<int>(0);
                               });
        auto& live = *sim::windows().back();
        std::vector<int> before;
        ids(live.live, before);

        // The tree is edited before the change is announced, and the scheduler then runs until
        // idle, so that any queued update is done before the live views are read.
        c.change(shown);
        changed();
        sim::runUntilIdle();
        EXPECT_TRUE(sameShape(live.live, shown));
        std::vector<int> after;
        ids(live.live, after);
        const bool created = std::any_of(c.expected.begin(), c.expected.end(), [](auto& change) {
            return change.kind != ui::ViewChangeKind::update;
        });
        // Checked both ways: with updates alone, or no change, every id must stay; with a
        // replacement, insertion or removal the list must differ.
        EXPECT_EQ(after == before, !created);
    }
}

}  // namespace
}  // namespace tarvello
