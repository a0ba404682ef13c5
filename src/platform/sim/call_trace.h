#pragma once

// The platform calls the program makes, shared by the simulated facilities, so a test can check
// the order of steps that span several of them. They go into the journal with everything else.

#include <string>
#include <vector>

namespace tarvello::sim {

// Records one call, written as "name(arguments)".
void traceCall(const std::string& call);
std::vector<std::string> callTrace();

}  // namespace tarvello::sim
