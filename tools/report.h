#pragma once

// The report of a run: one record per program instance, and the simulated desktop as the run
// leaves it. Keys are sorted and times rounded to the millisecond, so the same scenario gives
// the same report, byte for byte, on every run.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenario.h"
#include "scenario_desktop.h"

namespace tarvello::simtool {

// An action of the user that found nothing to act on.
struct Unperformed {
    double at = 0.0;
    std::string action;  // e.g. "menu Enabled"
    std::string why;
};

class Report {
  public:
    // Each instance, as it starts (giving its arguments after the program path) and as it ends.
    const std::vector<std::string>& instanceStarted();
    void instanceEnding();
    void unperformed(Unperformed action);
    // At `until`: the instance still running, and the simulated desktop as the run leaves it.
    void runEnding(const Scenario& scenario, const ScenarioDesktop& desktop);

    // The whole report; `leakedHandles` is counted once every instance has ended.
    nlohmann::json build(long leakedHandles) const;

  private:
    struct Instance {
        std::vector<std::string> arguments;
        double startedAt = 0.0;
        std::optional<double> endedAt;
        nlohmann::json state;
    };
    std::vector<Instance> instances_;
    std::vector<Unperformed> unperformed_;
    nlohmann::json desktop_ = nlohmann::json::object();
};

}  // namespace tarvello::simtool
