#pragma once

// Control of the simulated process: its arguments, its pid and what it wrote to standard output.

#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/sim/journal.h"

namespace tarvello::sim {

// The simulated Tarvello's own pid, until set.
inline constexpr platform::Pid kProgramPid = 4242;

void setProcessArguments(std::vector<std::string> arguments);
void setCurrentPid(platform::Pid pid);

// Everything written to standard output since the world began.
std::string standardOutput();
// The part of it that a flush has pushed out; text written after the last flush is missing.
std::string flushedStandardOutput();

// Starting and ending program instances, and the processes the program launches. The sim
// calls no program code: whoever runs the program installs the hooks that bring an instance up
// and tear it down.

// Every launchProcess call, in order, whether it started or not.
std::vector<LaunchProcessCall> launches();
void setLaunchFails(bool fails);

// start gets the arguments after the program path; end follows the instance's termination.
// The journal gets InstanceStarted before start and InstanceEnding before end.
using InstanceStart = std::function<void(const std::vector<std::string>& arguments)>;
using InstanceEnd = std::function<void()>;
void setInstanceHooks(InstanceStart start, InstanceEnd end);

// What /usr/bin/open does with an application: starts an instance with the arguments. When the
// path names no application, nothing starts; when the program runs already, it is only brought
// forward and the arguments are lost.
void openApplication(const std::string& path, const std::vector<std::string>& arguments);
bool instanceRunning();
// Ends the running instance at once, as killing its process does, and then what its
// process-wide objects registered with platform::atProcessEnd.
void killInstance();
// Ends what the program registered with platform::atProcessEnd while no instance ran (a test
// that drives the program's objects itself), as its process's end would; the world's end does
// it too.
void endProcess();

}  // namespace tarvello::sim
