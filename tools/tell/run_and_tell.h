#pragma once

// Runs a scenario and tells it: the timeline as the run goes, and the report at its end, both
// folds over the run's journal.

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "read/scenario.h"

namespace tarvello::simtool {

struct RunResult {
    // "JSON.PATH: what is wrong" for a scenario that cannot run, then nothing ran; or why the
    // run stopped before its end, and then there is no report.
    std::string error;
    nlohmann::json report;
};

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
