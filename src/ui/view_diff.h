#pragma once

// What changed between two renders of a view tree, so that a host updates its live views in
// place and keyboard focus, the VoiceOver cursor and open disclosure groups survive a render.

#include <cstddef>
#include <vector>

#include "ui/view.h"

namespace tarvello::ui {

// Child indices from the root down to a view; empty for the root.
using ViewPath = std::vector<std::size_t>;

enum class ViewChangeKind {
    update,   // the view at `path` stays; set the `fields` given from the new tree
    replace,  // the view at `path` and everything in it make way for the new tree's subtree
    insert,   // the new tree's view at `path` is added at that index of its stack
    remove,   // the stack child at `path` goes
};

// What an update sets, from the new tree's view.
inline constexpr unsigned kViewTextField = 1u << 0;           // text
inline constexpr unsigned kViewIsOnField = 1u << 1;           // isOn
inline constexpr unsigned kViewNameField = 1u << 2;           // symbol or image asset
inline constexpr unsigned kViewUrlField = 1u << 3;            // url
inline constexpr unsigned kViewStyleField = 1u << 4;          // font, weight, digits, colour
inline constexpr unsigned kViewOpacityField = 1u << 5;        // opacity
inline constexpr unsigned kViewKeyEquivalentField = 1u << 6;  // keyboard shortcut

struct ViewChange {
    ViewChangeKind kind = ViewChangeKind::update;
    ViewPath path;
    unsigned fields = 0;  // updates only
    friend bool operator==(const ViewChange&, const ViewChange&) = default;
};

// The changes that turn `before` into `after`, to be applied in order to the live views of
// `before`. Where the tree keeps its shape they are updates of single views. A stack's children
// keep their identity by kind and, for controls and disclosure groups, by their title's key, so
// a child added or removed is one insert or remove and its siblings stay. Any other change of
// shape (kind, layout, the wrappers that padding, frame and background add, the inherited text
// style of a container) replaces the smallest subtree around it that a host can swap whole: a
// stack's child, or the root (a scroll view's content or a disclosure group's title or content
// is replaced with its scroll view or group).
//
// Paths point into the tree as it stands when the change is applied: a stack's removals come
// first, from the last to the first (old indices), then its insertions in order (new indices),
// then the changes inside its kept children (new indices). Actions are not compared: a host
// gives every control it keeps the new tree's action.
std::vector<ViewChange> diffViews(const View& before, const View& after);

}  // namespace tarvello::ui
