#include "runner.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "main/sim/program_instance.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/journal.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/world.h"
#include "report.h"
#include "scenario_desktop.h"
#include "text_format.h"
#include "timeline.h"
#include "user_actions.h"

namespace tarvello::simtool {

namespace {

// Applies every change of the desktop in time order, so each fault shows before anything
// runs. What the user does in Tarvello's menu and window depends on the run and is not checked.
std::string dryRun(const Scenario& scenario) {
    const sim::World world;
    ScenarioDesktop desktop;
    return desktop.setUpThrough(scenario);
}

// The dry run accepted every change of the desktop; one the run refuses means the two have
// drifted apart, and a run on a desktop other than the scenario's would report nonsense.
void expectApplied(const std::string& error) {
    if (error.empty()) return;
    std::fprintf(stderr, "the dry run accepted what the run refuses: %s\n",
                 printable(error).c_str());
    std::abort();
}

// One run: the world, its events and the instances, written to the journal, which the timeline
// and the report fold as it is written.
class Run {
  public:
    Run(const Scenario& scenario, std::ostream* timeline, const std::string& title, bool bold)
        : scenario_(scenario) {
        if (timeline) timeline_.emplace(*timeline, scenario, desktop_, bold);
        expectApplied(desktop_.setUp(scenario));
        if (timeline_) timeline_->intro(title);
    }

    RunResult play(const std::vector<std::string>& arguments) {
        const long handlesBefore = sim::liveHandles().total();
        for (std::size_t index = 0; index < scenario_.events.size(); ++index) {
            sim::submitDesktop(scenario_.events[index].at, [this, index] { perform(index); });
        }
        startProgramInstance(arguments);
        // The first instance starts outside any task: what it did so far ends no task.
        if (timeline_) timeline_->catchUp();
        sim::runUntil(scenario_.until);
        if (sim::runningStopped()) return stopped();
        report_.runEnding(scenario_, desktop_);
        if (timeline_) timeline_->end();
        reader_.reset();
        endProgramInstance();
        const long leaked = sim::liveHandles().total() - handlesBefore;
        return {"", report_.build(leaked)};
    }

  private:
    RunResult stopped() {
        reader_.reset();
        endProgramInstance();
        return {"stopped at " + milliseconds(sim::now()) + " s after more than " +
                    std::to_string(kRequestLimit) +
                    " accessibility requests: each notification brings five checks, each "
                    "reading every window of its application, so k windows open in one cost "
                    "about k² requests",
                nullptr};
    }

    void perform(std::size_t index) {
        const Event& event = scenario_.events[index];
        sim::addToJournal(sim::DesktopEvent{index});
        const auto user = performUserAction(event.action);
        if (!user) {
            expectApplied(desktop_.apply(event));
        } else if (!user->empty()) {
            sim::addToJournal(sim::Unperformed{actionText(event.action), *user});
        }
    }

    void take(const sim::JournalEntry& entry) {
        report_.take(entry);
        if (timeline_) timeline_->take(entry);
        if (std::holds_alternative<sim::TaskEnded>(entry.what) &&
            sim::requestCount() > kRequestLimit) {
            sim::stopRunning();
        }
    }

    sim::World world_;
    const Scenario& scenario_;
    ScenarioDesktop desktop_;
    std::optional<Timeline> timeline_;
    Report report_;
    // Before the desktop is set up, so the folds see everything the world holds.
    std::optional<sim::JournalReader> reader_{
        std::in_place, [this](const sim::JournalEntry& entry) { take(entry); }};
};

}  // namespace

std::string checkScenario(const nlohmann::json& document) {
    return checkScenario(parseScenario(document));
}

std::string checkScenario(const ParsedScenario& parsed) {
    return parsed.error.empty() ? dryRun(parsed.scenario) : parsed.error;
}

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
    std::vector<std::string> arguments = parsed.scenario.arguments;
    arguments.insert(arguments.end(), programArguments.begin(), programArguments.end());
    Run run(parsed.scenario, timeline, title, boldTimeline);
    return run.play(arguments);
}

}  // namespace tarvello::simtool
