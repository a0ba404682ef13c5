#pragma once

// The report of a run: one record per program instance, and the simulated desktop as the run
// leaves it. A fold over the journal, with the desktop's state read at the end. Keys are sorted
// and times rounded to the millisecond, so the same scenario gives the same report, byte for
// byte, on every run.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/scenario_desktop.h"
#include "platform/sim/journal.h"
#include "read/scenario.h"
#include "tell/shown_state.h"

namespace tarvello::simtool {

class Report {
  public:
    // Takes each entry of the journal as it is written.
    void take(const sim::JournalEntry& entry);
    // At `until`: the instance still running, and the simulated desktop as the run leaves it.
    void runEnding(const Scenario& scenario, const ScenarioDesktop& desktop);

    // The whole report; `leakedHandles` is counted once every instance has ended.
    nlohmann::json build(long leakedHandles) const;

  private:
    void instanceEnding(double at);

    struct Instance {
        std::vector<std::string> arguments;
        double startedAt = 0.0;
        std::optional<double> endedAt;
        nlohmann::json state;
    };
    std::vector<Instance> instances_;
    ShownState shown_;
    nlohmann::json unperformed_ = nlohmann::json::array();
    nlohmann::json writes_ = nlohmann::json::array();
    nlohmann::json launched_ = nlohmann::json::array();
    nlohmann::json loginItemCalls_ = nlohmann::json::array();
    nlohmann::json openedURLs_ = nlohmann::json::array();
    nlohmann::json revealed_ = nlohmann::json::array();
    std::vector<std::string> defaultsWritten_;  // keys, in order
    std::string output_;
    int prompts_ = 0;
    std::size_t requests_ = 0;
    nlohmann::json desktop_ = nlohmann::json::object();
};

}  // namespace tarvello::simtool
