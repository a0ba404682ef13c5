#pragma once

// Recognises an application's Open/Save dialogs and sheets and scrolls their column browser
// to the right edge. Reads and writes no state of its own.

#include <map>
#include <string>
#include <unordered_map>

#include "platform/accessibility.h"

namespace tarvello {

using platform::Element;
using platform::ElementList;
using platform::Pid;

// Every accessibility request gives up after this long, so one silent application cannot
// hold up the watcher.
inline constexpr float kMessagingTimeout = 0.25f;

// The answers one fixDialogs call has had. Each read is a round trip to the application, and
// the search meets many elements more than once (a sheet is both a window and its window's
// child, every role is asked by more than one step), so each attribute of an element is asked
// once and every later use takes that first answer, a failure included. It holds element
// handles, so it lives only as long as the call.
class Answers {
  public:
    const platform::Value& read(const Element& element, const std::string& attribute);

  private:
    std::unordered_map<Element, std::map<std::string, platform::Value>, platform::ElementHash,
                       platform::SameElement>
        values_;
};

// Scrolls every file dialog of pid in column view to its right edge; true when a write took.
bool fixDialogs(Pid pid);

bool isFileDialog(Answers& answers, const Element& element);
// The first "AXBrowser" at or below element, searched depth-first; empty when there is none.
Element findBrowser(Answers& answers, const Element& element, int depth);
// The browser's horizontal scroll bar; empty when there is none.
Element horizontalScrollBar(Answers& answers, const Element& browser);
// "AXRole" when it reads as a string, else "".
std::string roleOf(Answers& answers, const Element& element);
// "AXChildren" when it reads as a list of elements, else an empty list.
const ElementList& childrenOf(Answers& answers, const Element& element);

}  // namespace tarvello
