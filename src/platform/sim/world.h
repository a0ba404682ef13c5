#pragma once

// The whole simulated desktop in one object: the scheduler with its virtual clock, and every
// facility's state (accessibility, workspace, processes and instances, permission, defaults,
// login item, bundle, Tarvello's own windows and menus). A run or a test builds one, which
// makes it current; ending it ends everything in it, so the next one starts from nothing.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tarvello::sim {

class World {
  public:
    // Becomes the current world until it ends; then the one that was current before it is
    // again (a scenario run inside a test has a world of its own).
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Ends everything in the world and starts it again from nothing, as a new world would; for
    // a table of cases that each need a fresh desktop.
    void restart();

    // Runs `end` as the world ends or restarts, before any facility's state goes, the last
    // registered first: what the program's process-wide objects hold reaches those states.
    void atEnd(std::function<void()> end);

    // The current world; calling it without one ends the process with a message.
    static World& current();
    static bool exists();

    // The state a facility keeps, made on first use and ended with the world. Each facility
    // defines its own type in its own file, so no other file sees inside it.
    template <typename State>
    State& state() {
        const void* key = keyOf<State>();
        for (const auto& [stateKey, held] : states_) {
            if (stateKey == key) return *static_cast<State*>(held.get());
        }
        auto made = std::make_shared<State>();
        State& found = *made;
        states_.emplace_back(key, std::move(made));
        return found;
    }

  private:
    void end();

    // One address per type: the key a state is found by.
    template <typename State>
    static const void* keyOf() {
        static const char key = 0;
        return &key;
    }

    World* previous_;
    std::vector<std::function<void()>> endings_;
    std::vector<std::pair<const void*, std::shared_ptr<void>>> states_;
};

// The state of the current world's facility.
template <typename State>
State& current() {
    return World::current().state<State>();
}

}  // namespace tarvello::sim
