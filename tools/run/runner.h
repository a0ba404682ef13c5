#pragma once

// Runs the whole program, from a scenario, on a fresh simulated desktop in virtual time, and
// writes everything that happens to the journal: the folds that tell the run take it from there.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/scenario_desktop.h"
#include "platform/sim/journal.h"
#include "platform/sim/world.h"
#include "read/scenario.h"

namespace tarvello::simtool {

// Why the scenario cannot run ("JSON.PATH: what is wrong"), or "" when it can: its fields, and
// every change of the desktop applied in time order.
std::string checkScenario(const nlohmann::json& document);
std::string checkScenario(const ParsedScenario& parsed);

// One run of a scenario that checkScenario accepted: its world, its desktop, its events and the
// program's instances.
class Run {
  public:
    // Makes the world and sets the scenario's desktop up; `take` gets every journal entry from
    // before the set-up until the run's end.
    Run(const Scenario& scenario, std::function<void(const sim::JournalEntry&)> take);
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    const ScenarioDesktop& desktop() const { return desktop_; }

    struct Ending {
        std::string stopped;  // why the run stopped before `until`, "" when it did not
        long leakedHandles = 0;
    };
    // Plays the events with the program started with `arguments`: `started` follows the first
    // instance's start, done outside any task; `ending` comes at `until`, while the instance
    // still runs, and then the journal's entries are no longer taken.
    Ending play(const std::vector<std::string>& arguments, const std::function<void()>& started,
                const std::function<void()>& ending);

  private:
    void perform(std::size_t index);
    void take(const sim::JournalEntry& entry);

    sim::World world_;
    const Scenario& scenario_;
    ScenarioDesktop desktop_;
    std::function<void(const sim::JournalEntry&)> take_;
    std::optional<sim::JournalReader> reader_;
};

}  // namespace tarvello::simtool
