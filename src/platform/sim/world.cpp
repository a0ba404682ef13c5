#include "platform/sim/world.h"

#include <cstdio>
#include <cstdlib>

#include "platform/sim/scheduler.h"

namespace tarvello::sim {

namespace {
World* currentWorld = nullptr;
}

World::World() : previous_(currentWorld) {
    currentWorld = this;
    startScheduler();
}

// The states end in the order they were made, the scheduler's pending tasks first: what those
// tasks hold may still reach the other facilities as it goes. A state that an ending one
// reaches again is made anew and ends in its turn.
void World::end() {
    while (!states_.empty()) {
        std::shared_ptr<void> ending = std::move(states_.front().second);
        states_.erase(states_.begin());
        ending.reset();
    }
}

World::~World() {
    end();
    currentWorld = previous_;
}

void World::restart() {
    if (currentWorld != this) {
        std::fputs("a simulated world restarts while it is not current\n", stderr);
        std::abort();
    }
    end();
    startScheduler();
}

World& World::current() {
    if (!currentWorld) {
        std::fputs("the simulated desktop is used while no world is current\n", stderr);
        std::abort();
    }
    return *currentWorld;
}

bool World::exists() {
    return currentWorld != nullptr;
}

}  // namespace tarvello::sim
