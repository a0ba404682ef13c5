/*
 * Fills a table of common subsequence lengths from the ends of both texts, then walks it from the
 * front, so the changes come out in order.
 */
#include "tell/line_diff.h"

#include <algorithm>

namespace tarvello::simtool {

std::vector<std::string> lineDiff(const std::vector<std::string>& before,
                                  const std::vector<std::string>& after) {
    const std::size_t n = before.size();
    const std::size_t m = after.size();
    // kept[i][j]: the longest common subsequence of before[i..] and after[j..].
    std::vector<std::vector<std::size_t>> kept(n + 1, std::vector<std::size_t>(m + 1, 0));
    // Each cell reads the row below and the column to its right, so both loops count down from the
    // border of zeros.
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            kept[i][j] = before[i] == after[j] ? kept[i + 1][j + 1] + 1
                                               : std::max(kept[i + 1][j], kept[i][j + 1]);
        }
    }
    std::vector<std::string> changes;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && before[i] == after[j]) {
            ++i;
            ++j;
        } else if (j == m || (i < n && kept[i + 1][j] >= kept[i][j + 1])) {
            // A tie takes the removal first: "a" against "b" gives "- a", then "+ b".
            changes.push_back("- " + before[i++]);
        } else {
            changes.push_back("+ " + after[j++]);
        }
    }
    return changes;
}

}  // namespace tarvello::simtool
