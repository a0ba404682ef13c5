#pragma once

// The simulated login-item service of the main application. Its registration belongs to the
// world and carries over a relaunch.

#include <string>
#include <vector>

namespace tarvello::sim {

// One of the platform::kLoginItem* values.
void setLoginItemStatus(int status);
// The status as the service holds it, read without a call of the program.
int currentLoginItemStatus();
// A failing call leaves the status as it was.
void setRegisterFails(bool fails);
void setUnregisterFails(bool fails);
// Besides, as on the Mac, unregistering fails while the status is kLoginItemNotRegistered.

// Every call the program made, in order: "loginItemStatus", "registerLoginItem" or
// "unregisterLoginItem".
std::vector<std::string> loginItemCalls();
// Whether each of those calls succeeded, in the same order; a status read always does.
std::vector<bool> loginItemCallResults();

}  // namespace tarvello::sim
