#pragma once

// Fills an NSMenu from a menu tree: inert rows, items, check-mark items, separators.

#import <AppKit/AppKit.h>

#include "platform/ui.h"

namespace tarvello::platform {

// Gives the menu the tree's items: in place where the rows are the same kinds with the same
// title keys, else anew. The menu must not enable items by itself, so that the inert rows stay
// disabled.
void fillMenu(NSMenu* menu, const ui::View& content);

}  // namespace tarvello::platform
