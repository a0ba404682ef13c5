#pragma once

// The dialog fix step by step, every read made where the steps make it and nothing shared
// between reads, each candidate fixed once. Tests hold the program's fixDialogs to it: whatever the
// program does to ask less, it must write and return what this does.

#include "platform/accessibility.h"

namespace tarvello::reference {

bool fixDialogs(platform::Pid pid);
// The dialogs the notified element is or holds first, then the windows' others.
bool fixDialogsStartingWith(platform::Pid pid, const platform::Element& notified);

}  // namespace tarvello::reference
