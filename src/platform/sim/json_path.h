#pragma once

// JSON paths for fault messages, shared by every reader of the simulated desktop's files.

#include <cstddef>
#include <string>

namespace tarvello::sim {

// Input nested deeper than this many levels is refused, because every reader recurses: a real
// panel is about 15 elements (30 levels of JSON) deep.
inline constexpr int kNestingLimit = 256;

// "a.b" (or "b" at the top).
inline std::string member(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

// "a[3]".
inline std::string item(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

}  // namespace tarvello::sim
