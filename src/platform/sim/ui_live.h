#pragma once

// The live views of a simulated window: built on the first render, then changed only where the
// diff of the trees says, as the Mac window does with its AppKit views.

#include <optional>

#include "platform/sim/ui_control.h"

namespace tarvello::sim {

// Shows `after` in the window: applies its diff from the tree shown so far to the live views;
// focus on a view that is no longer there falls back to the window.
void renderLive(platform::Window::Impl& window, ui::View after);
// Focus on a view that is gone, or inside a closed disclosure group, falls back to the window.
void dropFocusOffScreen(platform::Window::Impl& window);

// The number of the live view that shows `control`, a view of the window's tree; 0 if none.
int liveId(const platform::Window::Impl& window, const ui::View* control);
// The view of the window's tree that the live view numbered `id` shows; nullptr if none.
const ui::View* viewWithLiveId(const platform::Window::Impl& window, int id);

}  // namespace tarvello::sim
