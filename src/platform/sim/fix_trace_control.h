#pragma once

// The dialog fix's steps as the simulated desktop records them, for tarvello-sim --explain and
// its tests.

#include <string>
#include <vector>

#include "platform/fix_trace.h"
#include "platform/sim/journal.h"

namespace tarvello::sim {

// The journal's fix steps since the mark, kept while no reader takes the journal.
std::vector<FixTraceEntry> fixTrace(const JournalMark& since = {});

}  // namespace tarvello::sim
