#pragma once

// The dialog fix's steps as the simulated desktop records them, for tarvello-sim --explain and
// its tests.

#include <string>
#include <vector>

#include "platform/fix_trace.h"
#include "platform/sim/journal.h"

namespace tarvello::sim {

// The journal's fix steps, which it keeps only under a filter that lets them in.
std::vector<FixTraceEntry> fixTrace();
void clearFixTrace();

}  // namespace tarvello::sim
