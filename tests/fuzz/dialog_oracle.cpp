/*
 * Works out from a tree alone what the dialog fix is expected to do to it, and how much it may
 * read on the way. expectedFix() goes from the windows to the candidate dialogs, from each to the
 * first browser below it, and on to that browser's scroll bar. These steps ask through Answers,
 * which applies the tree's faults and remembers written values, so the order of candidates
 * matters. The limits on reading, childrenMayBeRead() and visitBound(), use the stored roles and
 * children instead and therefore allow for more than one search needs.
 */
#include "dialog_oracle.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <string>

namespace tarvello::fuzz {

namespace {

// The deepest level whose elements are looked at; their children are not.
constexpr int kDeepestLevel = 8;
// Marks a level or a count that has not been worked out. It is larger than any real level, so
// comparisons with kDeepestLevel treat an unreached element as too deep.
constexpr std::size_t kUnreached = std::numeric_limits<std::size_t>::max();

// The answers the simulated layer gives about the tree (tests/data/README.md), with the values
// the fix has written so far.
class Answers {
  public:
    // The tree is held by reference and must outlive this object. Only the values are copied,
    // since a write changes them and nothing else.
    explicit Answers(const Tree& tree) : tree_(tree) {
        for (const TreeElement& element : tree.elements) values_.push_back(element.value);
    }

    std::vector<std::size_t> windows() const {
        if (!reachable() || tree_.windowsFault) return {};
        return tree_.windows;
    }

    // Any failure reads as "", the same as an attribute that is not there. So an outline whose
    // role has the wrong type no longer looks like a list, and the search goes on below it.
    std::string text(std::size_t index, const std::string& attribute,
                     const std::optional<std::string>& stored) const {
        const auto fault = faultOf(index, attribute);
        if (!answers(index) || (fault && !fault->wrongType)) return "";
        // A wrong kind: a number for a string, else a string that names nothing.
        if (fault) return stored ? "" : "(wrong kind)";
        return stored.value_or("");
    }
    std::string role(std::size_t index) const {
        return text(index, "AXRole", tree_.elements[index].role);
    }

    std::vector<std::size_t> children(std::size_t index) const {
        if (!answers(index) || faultOf(index, "AXChildren")) return {};
        return tree_.elements[index].children;
    }

    std::optional<std::size_t> scrollBarAttribute(std::size_t index) const {
        if (!answers(index) || faultOf(index, "AXHorizontalScrollBar")) return std::nullopt;
        // Only a stored index counts as a bar. Anything else gives none, and the caller then looks
        // among the children.
        const std::size_t* bar = std::get_if<std::size_t>(&tree_.elements[index].scrollBar);
        return bar ? std::optional<std::size_t>(*bar) : std::nullopt;
    }

    std::optional<double> number(std::size_t index) const {
        const auto fault = faultOf(index, "AXValue");
        const std::optional<StoredValue>& value = values_[index];
        if (!answers(index) || (fault && !fault->wrongType) || !value) return std::nullopt;
        const bool isText = std::holds_alternative<std::string>(*value);
        // With the wrong-kind fault the types swap: stored text reads as the number 0.0, which
        // leads to a write, and a stored number reads as text and gives nothing.
        if (fault) return isText ? std::optional<double>(0.0) : std::nullopt;
        return isText ? std::nullopt : std::optional<double>(std::get<double>(*value));
    }

    // A write that takes stores 1.0, whatever kind of value was there.
    bool write(std::size_t index) {
        // Faults on reading a value do not matter here. A refused write leaves the value as it
        // was, so another candidate leading to the same bar tries again.
        if (!answers(index) || tree_.elements[index].writeError != platform::kAXErrorSuccess) {
            return false;
        }
        values_[index] = 1.0;
        return true;
    }

  private:
    bool reachable() const { return !tree_.noApplication && !tree_.unresponsive; }
    bool answers(std::size_t index) const {
        return reachable() && !tree_.elements[index].destroyed;
    }
    std::optional<sim::Fault> faultOf(std::size_t index, const std::string& attribute) const {
        const auto& faults = tree_.elements[index].faults;
        const auto found = faults.find(attribute);
        return found == faults.end() ? std::nullopt : std::optional<sim::Fault>(found->second);
    }

    const Tree& tree_;
    std::vector<std::optional<StoredValue>> values_;
};

bool isListLike(const std::string& role) {
    return role == "AXList" || role == "AXOutline" || role == "AXTable";
}

bool isFileDialog(const Answers& ax, std::size_t window, const TreeElement& element) {
    // One sign is enough. The identifier needs only to contain the panel's name, and since it is
    // read through the faults, an unreadable one is no sign.
    const std::string identifier = ax.text(window, "AXIdentifier", element.identifier);
    return ax.role(window) == "AXSheet" || identifier.find("open-panel") != std::string::npos ||
           identifier.find("save-panel") != std::string::npos ||
           ax.text(window, "AXSubrole", element.subrole) == "AXDialog";
}

// Each candidate once, where it is first met.
std::vector<std::size_t> candidates(const Answers& ax, const Tree& tree) {
    std::vector<std::size_t> found;
    const auto add = [&found](std::size_t candidate) {
        // A sheet can be listed both as a window and as a child of one; the first meeting fixes
        // its place in the order.
        if (std::find(found.begin(), found.end(), candidate) == found.end()) {
            found.push_back(candidate);
        }
    };
    for (std::size_t window : ax.windows()) {
        if (isFileDialog(ax, window, tree.elements[window])) add(window);
        // Every window's direct children are checked for sheets, whether or not the window is a
        // candidate itself.
        for (std::size_t child : ax.children(window)) {
            if (ax.role(child) == "AXSheet") add(child);
        }
    }
    return found;
}

// Pre-order over the candidate's subtree as the levels unfold it, with an explicit stack.
std::optional<std::size_t> browserBelow(const Answers& ax, std::size_t candidate) {
    // Visited elements are not marked, so a shared one may be met again; the level limit is what
    // ends the walk in a cycle.
    std::vector<std::pair<std::size_t, int>> stack{{candidate, 0}};
    while (!stack.empty()) {
        const auto [element, level] = stack.back();
        stack.pop_back();
        const std::string role = ax.role(element);
        // This test comes before the level test, so a browser on the deepest level is still found.
        if (role == "AXBrowser") return element;
        if (level == kDeepestLevel || isListLike(role)) continue;
        const std::vector<std::size_t> children = ax.children(element);
        // Pushed in reverse so that the first child is popped first, which keeps the pre-order.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            stack.emplace_back(*child, level + 1);
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> scrollBarOf(const Answers& ax, const Tree& tree, std::size_t browser) {
    for (std::size_t area : ax.children(browser)) {
        if (ax.role(area) != "AXScrollArea") continue;
        // The attribute wins over the area's children. An area with neither kind of bar does not
        // end the search; the next area is tried.
        if (const auto bar = ax.scrollBarAttribute(area)) return bar;
        for (std::size_t child : ax.children(area)) {
            if (ax.role(child) == "AXScrollBar" &&
                ax.text(child, "AXOrientation", tree.elements[child].orientation) ==
                    "AXHorizontalOrientation") {
                return child;
            }
        }
    }
    return std::nullopt;
}

// Marks the elements whose children the fix may ask for. It is a permission, not a forecast: the
// fix may stop at the first browser, while this covers the whole range of levels.
std::vector<bool> childrenMayBeRead(const Tree& tree, const std::vector<std::size_t>& windows,
                                    const std::vector<std::size_t>& from) {
    std::vector<bool> may(tree.elements.size(), false);
    for (std::size_t window : windows) may[window] = true;
    const std::vector<std::size_t> level = levels(tree, from);
    for (std::size_t i = 0; i < tree.elements.size(); ++i) {
        const TreeElement& element = tree.elements[i];
        if (level[i] < kDeepestLevel) may[i] = true;
        // A browser exactly on the deepest level may still be read for its scroll areas, which lie
        // one level further down, where nothing else may be read.
        if (level[i] > kDeepestLevel || element.role != "AXBrowser") continue;
        may[i] = true;
        for (std::size_t area : element.children) {
            if (tree.elements[area].role == "AXScrollArea") may[area] = true;
        }
    }
    return may;
}

// Counts stop growing here, below kUnreached, which marks a count not worked out yet.
constexpr std::size_t kCountLimit = std::numeric_limits<std::size_t>::max() / 2;

// Expects a to be at most kCountLimit, as results of this function are. Both terms are then at
// most half the range, and the sum cannot wrap around.
std::size_t saturatingAdd(std::size_t a, std::size_t b) {
    return std::min(a + std::min(b, kCountLimit), kCountLimit);
}

// Elements the search visits from element at level, counting a browser's scroll-bar scan.
class VisitCounter {
  public:
    explicit VisitCounter(const Tree& tree)
        : tree_(tree), memo_(tree.elements.size() * (kDeepestLevel + 1), kUnreached) {}

    std::size_t from(std::size_t element, int level) {
        // One slot for each element at each of the levels 0 to 8, so element 2 at level 3 uses
        // slot 2 * 9 + 3 = 21. The reference stays valid through the recursion because memo_ is
        // never resized.
        std::size_t& known = memo_[element * (kDeepestLevel + 1) + level];
        if (known != kUnreached) return known;
        const TreeElement& stored = tree_.elements[element];
        std::size_t count = 1;
        // A failed role read hides a browser, so the search may go on below one.
        if (stored.role == "AXBrowser") {
            for (std::size_t area : stored.children) {
                // One for the area and one for each of its children: areas with one and three
                // children add 2 + 4 = 6.
                count = saturatingAdd(count, 1 + tree_.elements[area].children.size());
            }
        }
        if (level < kDeepestLevel) {
            for (std::size_t child : stored.children) {
                // The level grows with each call, so this ends even when the children form a
                // cycle.
                count = saturatingAdd(count, from(child, level + 1));
            }
        }
        known = count;
        return count;
    }

  private:
    const Tree& tree_;
    std::vector<std::size_t> memo_;
};

}  // namespace

std::vector<std::size_t> levels(const Tree& tree, const std::vector<std::size_t>& from) {
    std::vector<std::size_t> level(tree.elements.size(), kUnreached);
    std::deque<std::size_t> queue;
    for (std::size_t start : from) {
        // A start listed twice is queued once.
        if (level[start] == 0) continue;
        level[start] = 0;
        queue.push_back(start);
    }
    while (!queue.empty()) {
        const std::size_t element = queue.front();
        queue.pop_front();
        for (std::size_t child : tree.elements[element].children) {
            // The queue hands elements out by rising level, so the first arrival is by a shortest
            // path and later ones are ignored. This also ends cycles.
            if (level[child] != kUnreached) continue;
            level[child] = level[element] + 1;
            queue.push_back(child);
        }
    }
    return level;
}

Expected expectedFix(const Tree& tree) {
    Answers ax(tree);
    Expected expected;
    const std::vector<std::size_t> found = candidates(ax, tree);
    for (std::size_t candidate : found) {
        const auto browser = browserBelow(ax, candidate);
        const auto bar = browser ? scrollBarOf(ax, tree, *browser) : std::nullopt;
        const auto position = bar ? ax.number(*bar) : std::nullopt;
        // Each case the fix leaves alone on its own line, so that reaching it counts as new
        // ground for the fuzzer.
        if (!position) continue;
        // NaN is not >= 0.999, so without this line it would count as a position to correct.
        if (std::isnan(*position)) continue;
        // A bar already written for an earlier candidate holds 1.0 by now, so it gets no second
        // write.
        if (*position >= 0.999) continue;
        const bool takes = ax.write(*bar);
        // A refused write is expected as well, marked as not taking; only one that takes makes the
        // tree count as fixed.
        expected.writes.push_back({*bar, takes});
        expected.fixed = expected.fixed || takes;
    }
    expected.childrenMayBeRead = childrenMayBeRead(tree, ax.windows(), found);
    return expected;
}

std::size_t visitBound(const Tree& tree, std::optional<std::size_t> notified) {
    VisitCounter counter(tree);
    std::vector<std::size_t> starts = tree.windows;
    // The notified element may also be a window. It is then counted twice, which only loosens the
    // bound.
    if (notified) starts.push_back(*notified);
    std::size_t bound = 0;
    for (std::size_t start : starts) {
        const std::vector<std::size_t>& children = tree.elements[start].children;
        // Each start pays for a search from itself, a look at each child, and a search from each
        // child, as any of them may be a sheet. A plain start with two childless children adds 3 +
        // 2 + 2 = 7.
        bound = saturatingAdd(saturatingAdd(bound, counter.from(start, 0)), children.size());
        for (std::size_t child : children) bound = saturatingAdd(bound, counter.from(child, 0));
    }
    return bound;
}

}  // namespace tarvello::fuzz
