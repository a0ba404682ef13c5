#pragma once

// Control of the simulated process: its arguments, its pid and what it wrote to standard output.

#include <string>
#include <vector>

#include "platform/process.h"

namespace tarvello::sim {

// The simulated Tarvello's own pid, until set.
inline constexpr platform::Pid kProgramPid = 4242;

void setProcessArguments(std::vector<std::string> arguments);
void setCurrentPid(platform::Pid pid);

// Everything written to standard output since the last reset.
std::string standardOutput();
// The part of it that a flush has pushed out; text written after the last flush is missing.
std::string flushedStandardOutput();

void resetProcess();

}  // namespace tarvello::sim
