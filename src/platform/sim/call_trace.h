#pragma once

// The platform calls the program makes, shared by the simulated facilities, so a test can check
// the order of steps that span several of them. They go into the journal with everything else.

#include <string>
#include <vector>

#include "platform/sim/journal.h"

namespace tarvello::sim {

// Records one call.
void traceCall(PlatformCall::Name name, std::string argument = {}, bool flag = false,
               double interval = 0.0);
// The call as "name(arguments)": "setBoolForKey(true, helpShown)".
std::string callText(const PlatformCall& call);
// The calls kept in the journal, as text.
std::vector<std::string> callTrace();

}  // namespace tarvello::sim
