#pragma once

// Turns a view tree into an AppKit view hierarchy laid out with Auto Layout: stack views,
// wrapping labels, buttons, a checkbox, a vertical scroll view and disclosure groups.

#import <AppKit/AppKit.h>

#include <memory>
#include <set>
#include <string>

#include "platform/ui.h"

namespace tarvello::platform {

// The disclosure groups that are open, by title. The window keeps it while it lives, so a group
// stays open across renders.
using OpenGroups = std::set<std::string>;

// A new hierarchy for the tree; its controls hold their actions.
NSView* renderView(const View& root, const std::shared_ptr<OpenGroups>& openGroups);

// Constrains inner to fill outer, less the insets.
void pinToEdges(NSView* inner, NSView* outer, EdgeInsets insets = {});

}  // namespace tarvello::platform
