#pragma once

// One trace of the platform calls the program makes, shared by the simulated facilities, so a
// test can check the order of steps that span several of them. Recording is off after a reset,
// so long runs and benchmarks keep no log.

#include <string>
#include <vector>

namespace tarvello::sim {

void recordCalls(bool on);
// Appends one call, written as "name(arguments)", while recording is on.
void traceCall(const std::string& call);
const std::vector<std::string>& callTrace();

}  // namespace tarvello::sim
