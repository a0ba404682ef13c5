/*
 * Keeps a tree of numbered live views in step with the view tree a window shows. A render compares
 * the old tree with the new one, applies the changes in the order the diff gives them, and only
 * then stores the new tree. Both trees then have the same shape, so an index path found in one
 * leads to the matching view in the other, which is how numbers and views are translated both
 * ways. Focus is stored as a number, so it survives renders that keep its view and is cleared when
 * the view is gone or hidden.
 */
#include "platform/sim/ui_live.h"

#include <stdexcept>

namespace tarvello::sim {

using platform::LiveView;
using ui::View;
using ui::ViewChangeKind;
using ui::ViewPath;

namespace {

LiveView created(const View& view, int& nextId) {
    // A parent is numbered before its children: from 1, a root with two leaves gets 1, 2 and 3,
    // and the counter ends at 4. Numbers are not reused within a window, so focus on a replaced
    // view cannot match its successor.
    LiveView live{nextId++, {}};
    for (const View& child : view.children) live.children.push_back(created(child, nextId));
    return live;
}

const View& viewAt(const View& root, const ViewPath& path) {
    const View* view = &root;
    for (std::size_t index : path) view = &view->children.at(index);
    return *view;
}

// A depth below the path's length gives an ancestor: for path {2, 0}, depth 1 is the root's child
// 2, the parent whose children an insert or remove changes.
LiveView& liveAt(LiveView& root, const ViewPath& path, std::size_t depth) {
    LiveView* live = &root;
    for (std::size_t i = 0; i < depth; ++i) live = &live->children.at(path[i]);
    return *live;
}

// A change that points past the live views is a fault of the diff: fail loudly, as AppKit
// raises on an index out of range.
std::ptrdiff_t position(std::size_t index, std::size_t limit) {
    // An index equal to the limit passes, since inserting after the last sibling is valid.
    if (index > limit) throw std::out_of_range("view change past the live views");
    return static_cast<std::ptrdiff_t>(index);
}

void apply(platform::Window::Impl& window, const View& after, const ui::ViewChange& change) {
    const ViewPath& path = change.path;
    switch (change.kind) {
        case ViewChangeKind::update:
            return;  // the values are read from the tree; the live view stays
        case ViewChangeKind::replace:
            // An empty path replaces the root, which is how the first render builds everything.
            liveAt(window.live, path, path.size()) =
                created(viewAt(after, path), window.nextViewId);
            return;
        case ViewChangeKind::insert: {
            auto& siblings = liveAt(window.live, path, path.size() - 1).children;
            siblings.insert(siblings.begin() + position(path.back(), siblings.size()),
                            created(viewAt(after, path), window.nextViewId));
            return;
        }
        case ViewChangeKind::remove: {
            auto& siblings = liveAt(window.live, path, path.size() - 1).children;
            // Removal needs an existing sibling, so the check runs one further and the 1 is taken
            // off again. With three siblings, index 2 is checked as 3 and erased; index 3 is
            // checked as 4 and throws.
            siblings.erase(siblings.begin() + position(path.back() + 1, siblings.size()) - 1);
            return;
        }
    }
}

bool findPath(const LiveView& live, int id, ViewPath& path) {
    if (live.id == id) return true;
    for (std::size_t i = 0; i < live.children.size(); ++i) {
        path.push_back(i);
        if (findPath(live.children[i], id, path)) return true;
        // Undoing each failed step leaves `path` as it was when nothing is found.
        path.pop_back();
    }
    return false;
}

bool findPath(const View& view, const View* target, ViewPath& path) {
    // Views are compared by address, so the target must point into this very tree; an equal copy
    // is not found.
    if (&view == target) return true;
    for (std::size_t i = 0; i < view.children.size(); ++i) {
        path.push_back(i);
        if (findPath(view.children[i], target, path)) return true;
        path.pop_back();
    }
    return false;
}

// Where a closed disclosure group holds the view, it is out of the window.
bool onScreen(const platform::Window::Impl& window, const ViewPath& path) {
    const View* view = &*window.content;
    for (std::size_t index : path) {
        // Child 0 of a group is its title and child 1 its content, so focus on the title survives
        // closing the group.
        if (view->kind == ui::ViewKind::disclosureGroup && index == 1 &&
            !groupOpen(*view, window.openGroups)) {
            return false;
        }
        view = &view->children.at(index);
    }
    return true;
}

}  // namespace

void dropFocusOffScreen(platform::Window::Impl& window) {
    ViewPath path;
    if (window.focused && !(findPath(window.live, window.focused, path) && onScreen(window, path)))
        window.focused = 0;
}

void renderLive(platform::Window::Impl& window, View after) {
    window.lastChanges = window.content
                             ? ui::diffViews(*window.content, after)
                             : std::vector<ui::ViewChange>{{ViewChangeKind::replace, {}}};
    // The changes read new views from `after`, so they must be applied before it is moved into the
    // window.
    for (const ui::ViewChange& change : window.lastChanges) apply(window, after, change);
    window.content = std::move(after);
    dropFocusOffScreen(window);
}

int liveId(const platform::Window::Impl& window, const View* control) {
    ViewPath path;
    if (!window.content || !findPath(*window.content, control, path)) return 0;
    const LiveView* live = &window.live;
    for (std::size_t index : path) live = &live->children.at(index);
    return live->id;
}

const View* viewWithLiveId(const platform::Window::Impl& window, int id) {
    ViewPath path;
    if (!window.content || !findPath(window.live, id, path)) return nullptr;
    return &viewAt(*window.content, path);
}

}  // namespace tarvello::sim
