#pragma once

// What the running instance's hosts show, as the journal last heard of it: the menu-bar extra
// (its rows and the icon's opacity) and the help window. The timeline and the report each
// keep one, fed every entry in order.

#include <optional>
#include <string>
#include <vector>

#include "platform/sim/journal.h"

namespace tarvello::simtool {

struct HelpWindowShown {
    bool visible = false;
    // One entry per line, each symbol named in words: "(check mark)".
    std::vector<std::string> lines;
};

class ShownState {
  public:
    void take(const sim::JournalEntry& entry);

    // Empty before the instance's menu-bar extra is shown, and after the instance ends.
    const std::optional<sim::MenuShown>& menu() const { return menu_; }
    // Empty while the instance has never made its window.
    const std::optional<HelpWindowShown>& helpWindow() const { return help_; }

  private:
    std::optional<sim::MenuShown> menu_;
    std::optional<HelpWindowShown> help_;
    int helpNumber_ = 0;  // the window's number, once made
};

}  // namespace tarvello::simtool
