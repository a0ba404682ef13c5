#pragma once

// Runs program instances on the simulated desktop, one after another in one process, as a
// relaunch needs: each starts with its own arguments and ends with its process-wide objects.

#include <string>
#include <vector>

namespace tarvello {

// The executable inside the bundle, the first element of an instance's arguments.
std::string programPath();

// Opens the program with these arguments after the program path, as the Finder or
// /usr/bin/open does: nothing starts while an instance runs. Relaunches come the same way.
void startProgramInstance(const std::vector<std::string>& arguments = {});

// Ends the running instance at once, as killing its process does.
void endProgramInstance();

}  // namespace tarvello
