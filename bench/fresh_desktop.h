#pragma once

// The benchmarks' simulated desktop, made anew for each: the old world's end takes the watcher
// with it, so the new one starts with a watcher that has seen nothing.

#include <optional>

#include "platform/sim/world.h"

namespace tarvello {

inline void freshDesktop() {
    static std::optional<sim::World> world;
    world.reset();
    world.emplace();
}

}  // namespace tarvello
