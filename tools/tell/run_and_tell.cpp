/*
 * Checks a scenario, plays it once and passes each journal entry to the report and then, when a
 * stream is given, to the timeline. A scenario that fails its check returns its error before a run
 * is made.
 */
#include "tell/run_and_tell.h"

#include <optional>

#include "run/runner.h"
#include "tell/report.h"
#include "tell/timeline.h"

namespace tarvello::simtool {

RunResult runScenario(const nlohmann::json& document,
                      const std::vector<std::string>& programArguments, const std::string& title,
                      std::ostream* timeline, bool boldTimeline) {
    const ParsedScenario parsed = parseScenario(document);
    return runScenario(parsed, programArguments, title, timeline, boldTimeline);
}

RunResult runScenario(const ParsedScenario& parsed,
                      const std::vector<std::string>& programArguments, const std::string& title,
                      std::ostream* timeline, bool boldTimeline) {
    if (std::string error = checkScenario(parsed); !error.empty()) return {error, nullptr};
    const Scenario& scenario = parsed.scenario;
    std::vector<std::string> arguments = scenario.arguments;
    arguments.insert(arguments.end(), programArguments.begin(), programArguments.end());
    Report report;
    std::optional<Timeline> told;
    // The callback holds `told` by reference while it is still empty: the timeline needs the run's
    // desktop, so it can only be made after the run. Entries that came before then would reach the
    // report alone.
    Run run(scenario, [&](const sim::JournalEntry& entry) {
        report.take(entry);
        if (told) told->take(entry);
    });
    if (timeline) {
        told.emplace(*timeline, scenario, run.desktop(), boldTimeline);
        told->intro(title);
    }
    const Run::Ending ending = run.play(
        arguments,
        [&] {
            if (told) told->catchUp();
        },
        [&] {
            report.runEnding(scenario, run.desktop());
            if (told) told->end();
        });
    if (!ending.stopped.empty()) return {ending.stopped, nullptr};
    // The count of leaked handles comes with the ending, so the report is built after play
    // returns, not in the callback that reads the desktop.
    return {"", report.build(ending.leakedHandles)};
}

}  // namespace tarvello::simtool
