// Whatever undoes a registration or gives up a handle when it ends must not be copyable: a
// temporary copy would undo the live one the moment it goes (the workspace observers were once
// removed that way right after they were added). The compiler keeps it so.

#include <type_traits>

#include "app/model.h"
#include "app/observable.h"
#include "help/help_window.h"
#include "platform/dispatch.h"
#include "platform/sim/accessibility_state.h"
#include "platform/sim/ui_control.h"
#include "platform/workspace.h"
#include "watcher/watcher.h"

namespace tarvello {
namespace {

template <typename T>
constexpr bool kNoCopy = !std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T>;

static_assert(kNoCopy<platform::WorkspaceObserver>);
static_assert(kNoCopy<MainRunLoopSource>);
static_assert(kNoCopy<AppObserver>);
static_assert(kNoCopy<Publisher::Subscription>);
static_assert(kNoCopy<Publisher>);
static_assert(kNoCopy<platform::RepeatingTimer>);
static_assert(kNoCopy<platform::OpaqueObserver>);
static_assert(kNoCopy<platform::Window::Impl>);  // the window host: its observation, its views

// The process-wide objects exist once.
static_assert(kNoCopy<Watcher>);
static_assert(kNoCopy<Model>);
static_assert(kNoCopy<HelpWindow>);

// Registrations that are kept in containers still move; the moved-from one holds nothing.
static_assert(std::is_nothrow_move_constructible_v<platform::WorkspaceObserver>);
static_assert(std::is_nothrow_move_assignable_v<platform::WorkspaceObserver>);
static_assert(std::is_nothrow_move_constructible_v<MainRunLoopSource>);
static_assert(std::is_nothrow_move_constructible_v<Publisher::Subscription>);

// Handles to reference-counted objects are copyable by design: a copy holds its own reference.
static_assert(std::is_copy_constructible_v<platform::Observer>);

}  // namespace
}  // namespace tarvello
