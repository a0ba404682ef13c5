#pragma once

// The dialog fix step by step, every read made where the steps make it and nothing shared
// between reads. Tests hold the program's fixDialogs to it: whatever the program does to ask
// less, it must write and return what this does.

#include "platform/accessibility.h"

namespace tarvello::reference {

bool fixDialogs(platform::Pid pid);

}  // namespace tarvello::reference
