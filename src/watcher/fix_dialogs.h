#pragma once

// Recognises an application's Open/Save dialogs and sheets and scrolls their column browser
// to the right edge. Reads and writes no state of its own.

#include "platform/accessibility.h"

namespace tarvello {

// Scrolls every file dialog of pid in column view to its right edge; true when a write took.
bool fixDialogs(platform::Pid pid);
// The same fix with the dialogs that `notified` is or holds first, once the windows' list is
// read and before any window is looked at: the element a notification names is most often the
// new dialog itself, and the user waits on it while the others are read. It is fixed first only
// where fixDialogs reaches it, so the writes and the result are those of fixDialogs.
bool fixDialogsStartingWith(platform::Pid pid, const platform::Element& notified);

}  // namespace tarvello
