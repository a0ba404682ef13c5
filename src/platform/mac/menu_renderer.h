#pragma once

// Fills an NSMenu from a menu tree: inert rows, items, check-mark items, separators.

#import <AppKit/AppKit.h>

#include "platform/ui.h"

namespace tarvello::platform {

// Replaces the menu's items with the tree's; the menu must not enable items by itself, so that
// the inert rows stay disabled.
void fillMenu(NSMenu* menu, const View& content);

}  // namespace tarvello::platform
