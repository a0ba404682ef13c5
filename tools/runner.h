#pragma once

// Runs the whole program, from a scenario, on a fresh simulated desktop in virtual time.

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenario.h"

namespace tarvello::simtool {

struct RunResult {
    // "JSON.PATH: what is wrong" for a scenario that cannot run; then nothing ran.
    std::string error;
    nlohmann::json report;
};

// Why the scenario cannot run ("JSON.PATH: what is wrong"), or "" when it can: its fields, and
// every change of the desktop applied in time order.
std::string checkScenario(const nlohmann::json& document);
std::string checkScenario(const ParsedScenario& parsed);

// `programArguments` follow the scenario's own arguments for the first instance; `title` names
// the scenario in the timeline, which goes to `timeline` when it is given.
// `boldTimeline` is for a terminal that shows bold.
RunResult runScenario(const nlohmann::json& document,
                      const std::vector<std::string>& programArguments, const std::string& title,
                      std::ostream* timeline, bool boldTimeline = false);
RunResult runScenario(const ParsedScenario& parsed,
                      const std::vector<std::string>& programArguments, const std::string& title,
                      std::ostream* timeline, bool boldTimeline = false);

}  // namespace tarvello::simtool
