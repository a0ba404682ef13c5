#pragma once

// Where tarvello-sim's report goes: checked before the run, written whole or not at all.

#include <optional>
#include <string>

namespace tarvello::simtool {

// Why the report cannot go to `target` ("TARGET: what is wrong"), or "" when it can: a
// descriptor's name, when the descriptor is open for writing. `input`
// is the scenario's file, or nullopt for one read from standard input (then `stdinIsInput`
// says whether descriptor 0 is the scenario), so that the report never replaces it.
std::string reportTargetFault(const std::string& target, const std::optional<std::string>& input,
                              bool stdinIsInput);

// The descriptor that `name` stands for (/dev/stderr, /dev/fd/3, /proc/self/fd/3, or a link to
// one), or nullopt for the name of a file.
std::optional<int> descriptorNamed(const std::string& name);

// True when `target` is, under any name, the file that standard output (descriptor 1) writes
// to: written there by name, the report would replace or overwrite the timeline.
bool namesStandardOutput(const std::string& target);

// Writes `text` to `target`: a descriptor's name through the descriptor; a regular file is written
// beside it under a temporary name and renamed over it only when complete, so a failed write leaves
// the old file as it was; a device such as /dev/null is written in place. "" when done, else
// "TARGET: cannot be written: why".
std::string writeReportFile(const std::string& target, const std::string& text);

}  // namespace tarvello::simtool
