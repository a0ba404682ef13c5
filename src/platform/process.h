#pragma once

// This process: its arguments, pid, standard output, other processes and termination.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/accessibility.h"

namespace tarvello::platform {

// The process's argument list, the program path first (NSProcessInfo.arguments).
std::vector<std::string> processArguments();

// True when some argument equals `argument` exactly, the program path included; variants such
// as "-debug" or "--debug=1" do not count.
inline bool hasProcessArgument(const std::string& argument) {
    const std::vector<std::string> arguments = processArguments();
    return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}
// getpid().
Pid currentPid();

// Writes to standard output; flushStandardOutput pushes it out at once.
void writeStandardOutput(const std::string& text);
void flushStandardOutput();

// The shell line that opens an application bundle again a second after this process ends, run
// as /bin/sh -c LINE BUNDLE FLAG. $0, the bundle path, is quoted so that it stays one word
// whatever it holds; $1 is not, so an empty flag vanishes and the new instance gets no argument
// at all. The simulated desktop runs exactly this line, and no other.
inline constexpr const char* kRelaunchShell = "/bin/sh";
inline constexpr const char* kRelaunchShellLine = "sleep 1; /usr/bin/open \"$0\" --args $1";

// Starts the executable with the arguments (the program path first) without waiting; false
// when it cannot start. The process gets every signal at its default disposition with none
// blocked, whatever this process ignores or blocks, and the standard streams but no other
// descriptor; it is collected when it ends.
bool launchProcess(const std::string& executablePath, const std::vector<std::string>& arguments);

// [NSApp terminate:nil]: the application ends in the ordinary way.
void terminateApplication();

// Registers what a process-wide object must undo when the process ends. A Mac process destroys
// nothing at exit, so nothing is kept there; the simulated desktop runs several program
// instances in one process and calls `end` as the running instance ends (outside any instance,
// as the world ends), the last registered first.
void atProcessEnd(std::function<void()> end);

}  // namespace tarvello::platform
