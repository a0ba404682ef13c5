#include "platform/sim/world.h"

#include <cstdio>
#include <cstdlib>

#include "platform/sim/scheduler.h"

namespace tarvello::sim {

namespace {
World* currentWorld = nullptr;

// Worlds nest: only the innermost one may end or restart, or its states' endings would reach
// another world's facilities.
void expectCurrent(const World* world, const char* doing) {
    if (currentWorld == world) return;
    std::fprintf(stderr, "a simulated world %s while it is not current\n", doing);
    std::abort();
}
}  // namespace

World::World() : previous_(currentWorld) {
    currentWorld = this;
    startScheduler();
}

// What the program registered to end goes first, while every facility still stands. The states
// then end in the order they were made, the scheduler's pending tasks first: what those tasks
// hold may still reach the other facilities as it goes. A state that an ending one
// reaches again is made anew and ends in its turn.
void World::end() {
    while (!endings_.empty()) {
        const std::function<void()> ending = std::move(endings_.back());
        endings_.pop_back();
        ending();
    }
    while (!states_.empty()) {
        std::shared_ptr<void> ending = std::move(states_.front().second);
        states_.erase(states_.begin());
        ending.reset();
    }
}

World::~World() {
    expectCurrent(this, "ends");
    end();
    currentWorld = previous_;
}

void World::restart() {
    expectCurrent(this, "restarts");
    end();
    startScheduler();
}

void World::atEnd(std::function<void()> end) {
    endings_.push_back(std::move(end));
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
