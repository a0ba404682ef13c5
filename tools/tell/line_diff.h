#pragma once

// The lines that changed between two versions of a text, for the timeline.

#include <string>
#include <vector>

namespace tarvello::simtool {

// "- line" for each line that went, "+ line" for each that came, in order; lines both keep
// (the longest common run) are left out.
std::vector<std::string> lineDiff(const std::vector<std::string>& before,
                                  const std::vector<std::string>& after);

}  // namespace tarvello::simtool
