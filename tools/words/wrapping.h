#pragma once

// Long lines broken for a terminal of about 100 columns.

#include <cstddef>
#include <string>
#include <vector>

namespace tarvello::simtool {

// The line broken at spaces into pieces of at most `width` characters where it can be; each
// piece keeps the line's indent, and every one after the first is indented two more spaces.
std::vector<std::string> wrapped(const std::string& line, std::size_t width);
// `head` and the items after it, joined by ", " and broken between items only where the line
// passes `width` characters, so that each item shows as written; every piece after the first
// begins with two spaces.
std::vector<std::string> listWrapped(const std::string& head, const std::vector<std::string>& items,
                                     std::size_t width);

}  // namespace tarvello::simtool
