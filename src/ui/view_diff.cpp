/*
 * Compares two view trees in one recursive walk and lists the steps that turn the first into the
 * second. Each view is first tried in place; where its shape no longer fits, the attempt fails
 * upwards until a stack's child or the root can be replaced whole. Stacks match their children by
 * identity before going into them, so an added or removed child leaves its siblings alone. The
 * walk shares one change list and one current path, and both must be put back after a failed
 * attempt.
 */
#include "ui/view_diff.h"

#include <algorithm>
#include <utility>

namespace tarvello::ui {

namespace {

bool isStack(ViewKind kind) {
    return kind == ViewKind::vstack || kind == ViewKind::hstack;
}

bool isContainer(ViewKind kind) {
    return isStack(kind) || kind == ViewKind::scrollView || kind == ViewKind::disclosureGroup;
}

// These fields have no update flag, so a difference in one of them costs a replacement. Text,
// isOn, name and url are left to changedFields.
bool sameLayout(const View& a, const View& b) {
    return a.kind == b.kind && a.imageSource == b.imageSource && a.resizable == b.resizable &&
           a.horizontalAlignment == b.horizontalAlignment &&
           a.verticalAlignment == b.verticalAlignment && a.spacing == b.spacing &&
           a.minLength == b.minLength && a.buttonStyle == b.buttonStyle &&
           a.toggleStyle == b.toggleStyle;
}

// Padding, frame and background each wrap the view in views of their own.
bool sameWrappers(const Modifiers& a, const Modifiers& b) {
    return a.fixedVerticalSize == b.fixedVerticalSize && a.padding == b.padding &&
           a.frame == b.frame && a.background == b.background;
}

bool sameStyle(const Modifiers& a, const Modifiers& b) {
    return a.font == b.font && a.weight == b.weight && a.monospacedDigit == b.monospacedDigit &&
           a.foreground == b.foreground;
}

// A container's style reaches every text inside it, so a new style is a new subtree.
bool sameShape(const View& a, const View& b) {
    if (!sameLayout(a, b) || !sameWrappers(a.modifiers, b.modifiers)) return false;
    if (isContainer(a.kind) && !sameStyle(a.modifiers, b.modifiers)) return false;
    // A stack may gain or lose children through inserts and removes. Other kinds are paired index
    // by index in inPlace, which would read past the end of the old children if the counts
    // differed.
    return isStack(a.kind) || a.children.size() == b.children.size();
}

// Called once sameShape has passed, so the style bit can be set only for views that are not
// containers. A toggle with a new text and a new isOn gives 1 | 2 = 3; 0 means no update is
// recorded.
unsigned changedFields(const View& a, const View& b) {
    unsigned fields = 0;
    if (a.text != b.text) fields |= kViewTextField;
    if (a.isOn != b.isOn) fields |= kViewIsOnField;
    if (a.name != b.name) fields |= kViewNameField;
    if (a.url != b.url) fields |= kViewUrlField;
    if (!sameStyle(a.modifiers, b.modifiers)) fields |= kViewStyleField;
    if (a.modifiers.opacity != b.modifiers.opacity) fields |= kViewOpacityField;
    if (a.modifiers.keyEquivalent != b.modifiers.keyEquivalent) fields |= kViewKeyEquivalentField;
    return fields;
}

// A control keeps its identity while its title's key stays, whatever the arguments; a
// disclosure group by its title, as the host keeps its open state.
bool sameIdentity(const View& a, const View& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case ViewKind::button:
        case ViewKind::toggle:
        case ViewKind::link:
            return a.text.key == b.text.key;
        case ViewKind::disclosureGroup:
            // The emptiness test comes first because groupKey gives every group without a title
            // the same "", which would make them match.
            return !a.children.empty() && !b.children.empty() && groupKey(a) == groupKey(b);
        default:
            return true;
    }
}

// The longest run of children kept in order, as (old index, new index) pairs.
std::vector<std::pair<std::size_t, std::size_t>> keptChildren(const std::vector<View>& before,
                                                              const std::vector<View>& after) {
    const std::size_t n = before.size();
    const std::size_t m = after.size();
    // longest[i][j]: the longest common run of before[i..] and after[j..].
    std::vector<std::vector<std::size_t>> longest(n + 1, std::vector<std::size_t>(m + 1, 0));
    // Filled from the end, as each cell needs its neighbours at i + 1 and j + 1; the extra row and
    // column stay 0 for an exhausted list. Buttons a, b, c against a, c give longest[0][0] = 2 and
    // the pairs (0, 0) and (2, 1).
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            longest[i][j] = sameIdentity(before[i], after[j])
                                ? longest[i + 1][j + 1] + 1
                                : std::max(longest[i + 1][j], longest[i][j + 1]);
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> kept;
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (sameIdentity(before[i], after[j]) && longest[i][j] == longest[i + 1][j + 1] + 1) {
            kept.emplace_back(i++, j++);
        } else if (longest[i + 1][j] >= longest[i][j + 1]) {
            // A tie gives up the old child. For buttons a, b becoming b, a this keeps b, so a is
            // removed at 0 and inserted at 1.
            ++i;
        } else {
            ++j;
        }
    }
    return kept;
}

class Differ {
  public:
    std::vector<ViewChange> changes;

    // The root, or a stack's child: where a host can swap one subtree for another.
    void placed(const View& before, const View& after) {
        // inPlace may have recorded updates before it failed, such as a group's new title ahead of
        // content of another kind. Cutting back to the mark drops them, so the replace stands
        // alone for this subtree.
        const std::size_t mark = changes.size();
        if (inPlace(before, after)) return;
        changes.resize(mark);
        changes.push_back({ViewChangeKind::replace, path_});
    }

  private:
    // Adds the changes that keep `before`'s views; false when they cannot.
    bool inPlace(const View& before, const View& after) {
        if (!sameShape(before, after)) return false;
        if (unsigned fields = changedFields(before, after))
            changes.push_back({ViewChangeKind::update, path_, fields});
        if (isStack(before.kind)) {
            stackChildren(before.children, after.children);
            return true;
        }
        for (std::size_t i = 0; i < after.children.size(); ++i) {
            path_.push_back(i);
            const bool kept = inPlace(before.children[i], after.children[i]);
            // Popped before the result is looked at, so that on failure path_ again names the view
            // that placed will replace.
            path_.pop_back();
            if (!kept) return false;
        }
        return true;
    }

    // Text, button a, divider becoming text, divider, button b gives a remove at 1, an insert at
    // 2, and then the comparison of the kept text and divider.
    void stackChildren(const std::vector<View>& before, const std::vector<View>& after) {
        const auto kept = keptChildren(before, after);
        std::vector<bool> oldKept(before.size(), false);
        std::vector<bool> newKept(after.size(), false);
        for (const auto& [i, j] : kept) {
            oldKept[i] = true;
            newKept[j] = true;
        }
        // Going backwards, a removal shifts only children already dealt with, so the smaller old
        // indices still hold.
        for (std::size_t i = before.size(); i-- > 0;)
            if (!oldKept[i]) changes.push_back({ViewChangeKind::remove, at(i)});
        // Going forwards, everything before j is already in its final place, so j is right at the
        // moment of the insert.
        for (std::size_t j = 0; j < after.size(); ++j)
            if (!newKept[j]) changes.push_back({ViewChangeKind::insert, at(j)});
        // Goes through placed, so a kept child that cannot be updated is replaced alone and the
        // stack itself stays. A replacement leaves the stack's length as it is, so later indices
        // hold.
        for (const auto& [i, j] : kept) {
            path_.push_back(j);
            placed(before[i], after[j]);
            path_.pop_back();
        }
    }

    ViewPath at(std::size_t index) const {
        ViewPath path = path_;
        path.push_back(index);
        return path;
    }

    ViewPath path_;
};

}  // namespace

std::vector<ViewChange> diffViews(const View& before, const View& after) {
    Differ differ;
    differ.placed(before, after);
    // A member is not moved implicitly on return; without std::move the list would be copied.
    return std::move(differ.changes);
}

}  // namespace tarvello::ui
