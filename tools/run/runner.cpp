#include "run/runner.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "desktop/scenario_desktop.h"
#include "desktop/user_actions.h"
#include "main/sim/program_instance.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/journal.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/world.h"
#include "words/escaping.h"
#include "words/numbers.h"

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

}  // namespace

std::string checkScenario(const nlohmann::json& document) {
    return checkScenario(parseScenario(document));
}

std::string checkScenario(const ParsedScenario& parsed) {
    return parsed.error.empty() ? dryRun(parsed.scenario) : parsed.error;
}

Run::Run(const Scenario& scenario, std::function<void(const sim::JournalEntry&)> take)
    : scenario_(scenario), take_(std::move(take)) {
    reader_.emplace([this](const sim::JournalEntry& entry) { this->take(entry); });
    expectApplied(desktop_.setUp(scenario));
}

Run::Ending Run::play(const std::vector<std::string>& arguments,
                      const std::function<void()>& started, const std::function<void()>& ending) {
    const long handlesBefore = sim::liveHandles().total();
    for (std::size_t index = 0; index < scenario_.events.size(); ++index) {
        sim::submitDesktop(scenario_.events[index].at, [this, index] { perform(index); });
    }
    startProgramInstance(arguments);
    started();
    sim::runUntil(scenario_.until);
    if (sim::runningStopped()) {
        reader_.reset();
        endProgramInstance();
        return {"stopped at " + milliseconds(sim::now()) + " s after more than " +
                    std::to_string(kRequestLimit) +
                    " accessibility requests: each notification brings five checks, each "
                    "reading every window of its application, so k windows open in one cost "
                    "about k² requests",
                0};
    }
    ending();
    reader_.reset();
    endProgramInstance();
    return {"", sim::liveHandles().total() - handlesBefore};
}

void Run::perform(std::size_t index) {
    const Event& event = scenario_.events[index];
    sim::addToJournal(sim::DesktopEvent{index});
    const auto user = performUserAction(event.action);
    if (!user) {
        expectApplied(desktop_.apply(event));
    } else if (!user->empty()) {
        sim::addToJournal(sim::Unperformed{actionText(event.action), *user});
    }
}

// A run whose requests pass the limit stops once the task that passed it has ended.
void Run::take(const sim::JournalEntry& entry) {
    take_(entry);
    if (std::holds_alternative<sim::TaskEnded>(entry.what) && sim::requestCount() > kRequestLimit) {
        sim::stopRunning();
    }
}

}  // namespace tarvello::simtool
