#pragma once

// What one dialog fix must do to a generated tree, worked out from the tree itself rather than
// through the accessibility layer: which scroll bars it writes, in which order, whether each
// write takes, and whose children it may read at all.

#include <cstddef>
#include <optional>
#include <vector>

#include "element_tree.h"

namespace tarvello::fuzz {

struct ExpectedWrite {
    std::size_t element;
    bool takes;
};

struct Expected {
    bool fixed = false;
    std::vector<ExpectedWrite> writes;
    // Elements whose "AXChildren" a fix may read: the windows, elements less than the deepest
    // searched level below a candidate, and the browsers the search can reach with their scroll
    // areas. Everything else lies too deep or off the search's way.
    std::vector<bool> childrenMayBeRead;
};

Expected expectedFix(const Tree& tree);

// The fewest child steps from any of `from` to each element, over the stored children; the
// largest size_t for an element none of them leads to.
std::vector<std::size_t> levels(const Tree& tree, const std::vector<std::size_t>& from);

// An upper bound on the elements one fix visits, from the tree's shape alone, when it starts
// with the windows or with `notified` and then the windows; shared elements make it grow with
// the width to the power of the depth.
std::size_t visitBound(const Tree& tree, std::optional<std::size_t> notified = std::nullopt);

}  // namespace tarvello::fuzz
