#pragma once

// Runs the whole program, from a scenario, on a fresh simulated desktop in virtual time.

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarvello::runner {

struct RunResult {
    // "JSON.PATH: what is wrong" for a scenario that cannot run; then nothing ran.
    std::string error;
    nlohmann::json report;
};

// `programArguments` follow the scenario's own arguments for the first instance; `title` names
// the scenario in the timeline, which goes to `timeline` when it is given.
RunResult runScenario(const nlohmann::json& document,
                      const std::vector<std::string>& programArguments, const std::string& title,
                      std::ostream* timeline);

}  // namespace tarvello::runner
