#pragma once

// Recognises an application's Open/Save dialogs and sheets and scrolls their column browser
// to the right edge. Reads and writes no state of its own.

#include <string>

#include "platform/accessibility.h"

namespace tarvello {

using platform::Element;
using platform::ElementList;
using platform::Pid;

// Every accessibility request gives up after this long, so one silent application cannot
// hold up the watcher.
inline constexpr float kMessagingTimeout = 0.25f;

// Scrolls every file dialog of pid in column view to its right edge; true when a write took.
bool fixDialogs(Pid pid);

bool isFileDialog(const Element& element);
// The first "AXBrowser" at or below element, searched depth-first; empty when there is none.
Element findBrowser(const Element& element, int depth);
// The browser's horizontal scroll bar; empty when there is none.
Element horizontalScrollBar(const Element& browser);
// "AXRole" when it reads as a string, else "".
std::string roleOf(const Element& element);
// "AXChildren" when it reads as a list of elements, else an empty list.
ElementList childrenOf(const Element& element);

}  // namespace tarvello
