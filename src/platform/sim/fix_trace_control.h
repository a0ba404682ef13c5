#pragma once

// The dialog fix's steps as the simulated desktop records them, for tarvello-sim --explain and
// its tests. Recording is off after a reset, so long runs keep nothing.

#include <string>
#include <vector>

#include "platform/fix_trace.h"

namespace tarvello::sim {

struct FixTraceEntry {
    platform::FixStep step;
    platform::Pid pid = 0;
    std::string element;  // its id, else its JSON path
    double number = 0.0;
};

void recordFixTrace(bool on);
const std::vector<FixTraceEntry>& fixTrace();
void clearFixTrace();

}  // namespace tarvello::sim
