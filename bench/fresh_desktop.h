#pragma once

// The benchmarks' simulated desktop, made anew for each, with a watcher that has seen nothing.

#include <optional>

#include "platform/sim/world.h"
#include "watcher/watcher.h"

namespace tarvello {

inline void resetAll() {
    static std::optional<sim::World> world;
    Watcher::resetShared();
    world.reset();
    world.emplace();
}

}  // namespace tarvello
