#include "runner.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "check_findings.h"
#include "main/sim/program_instance.h"
#include "platform/dispatch.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/process_control.h"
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

// What the report reads of a run. Every request is counted, but a long run makes millions of
// reads: only the observers' requests and the unanswered ones are kept, and no waits.
bool keptForTheReport(const sim::Happening& what) {
    if (const auto* request = std::get_if<sim::Request>(&what)) {
        return isObserverRequest(*request) || request->result == platform::kAXErrorCannotComplete;
    }
    return !std::holds_alternative<sim::Wait>(what) && sim::keptByDefault(what);
}

// What the timeline reads besides: each check's read of the windows, the fix steps that end a
// candidate unwritten, and the main thread's waits, which hold up the menu.
bool keptForTheTimeline(const sim::Happening& what) {
    if (const auto* request = std::get_if<sim::Request>(&what)) {
        return keptForTheReport(what) || request->attribute == "AXWindows";
    }
    if (const auto* step = std::get_if<sim::FixTraceEntry>(&what)) return toldStep(step->step);
    if (std::holds_alternative<sim::Wait>(what)) return platform::onMainQueue();
    return keptForTheReport(what);
}

// The dry run accepted every change of the desktop; one the run refuses means the two have
// drifted apart, and a run on a desktop other than the scenario's would report nonsense.
void expectApplied(const std::string& error) {
    if (error.empty()) return;
    std::fprintf(stderr, "the dry run accepted what the run refuses: %s\n",
                 printable(error).c_str());
    std::abort();
}

// The user's action in Tarvello's menu or help window: "" when done, else why not; nullopt for
// a change of the desktop.
std::optional<std::string> userAction(const Action& action) {
    if (const auto* menu = std::get_if<ChooseMenuItem>(&action)) return chooseMenuItem(menu->text);
    if (const auto* click = std::get_if<ClickControl>(&action)) {
        return clickInHelpWindow(click->text);
    }
    if (std::holds_alternative<CloseHelp>(action)) return closeHelpWindow();
    return std::nullopt;
}

std::string actionText(const Event& event) {
    if (const auto* menu = std::get_if<ChooseMenuItem>(&event.action)) return "menu " + menu->text;
    if (const auto* click = std::get_if<ClickControl>(&event.action)) {
        return "click " + click->text;
    }
    return actionName(event.action);
}

// One run: the world, its events, the instances and what the timeline and report make of them.
class Run {
  public:
    Run(const Scenario& scenario, std::ostream* timeline, const std::string& title, bool bold)
        : scenario_(scenario) {
        if (timeline) timeline_ = std::make_unique<Timeline>(*timeline, scenario, desktop_, bold);
        sim::setJournalFilter(timeline ? keptForTheTimeline : keptForTheReport);
        expectApplied(desktop_.setUp(scenario));
        if (timeline_) timeline_->intro(title);
    }

    RunResult play(const std::vector<std::string>& arguments) {
        const long handlesBefore = sim::liveHandles().total();
        for (const Event& event : scenario_.events) {
            sim::submitDesktop(event.at, [this, &event] { perform(event); });
        }
        sim::setAfterTaskHook([this] {
            if (timeline_) timeline_->afterTask(sim::lastTaskEnd());
            if (sim::requestCount() > kRequestLimit) sim::stopRunning();
        });
        followProgramInstances([this] { started(); }, [this] { ending(); });
        startProgramInstance(arguments);
        catchUp();
        sim::runUntil(scenario_.until);
        if (sim::runningStopped()) return stopped();
        const bool running = sim::instanceRunning();
        report_.runEnding(scenario_, desktop_);
        if (timeline_) timeline_->end(running);
        followProgramInstances(nullptr, nullptr);
        sim::setAfterTaskHook(nullptr);
        endProgramInstance();
        const long leaked = sim::liveHandles().total() - handlesBefore;
        return {"", report_.build(leaked)};
    }

  private:
    RunResult stopped() {
        followProgramInstances(nullptr, nullptr);
        sim::setAfterTaskHook(nullptr);
        endProgramInstance();
        return {"stopped at " + milliseconds(sim::now()) + " s after more than " +
                    std::to_string(kRequestLimit) +
                    " accessibility requests: each notification brings five checks, each "
                    "reading every window of its application, so k windows open in one cost "
                    "about k² requests",
                nullptr};
    }

    void perform(const Event& event) {
        if (timeline_) timeline_->event(event);
        const auto user = userAction(event.action);
        if (!user) {
            expectApplied(desktop_.apply(event));
        } else if (!user->empty()) {
            report_.unperformed({sim::now(), actionText(event), *user});
            if (timeline_) timeline_->unperformed(*user);
        }
    }

    void catchUp() {
        if (timeline_) timeline_->catchUp();
    }

    void started() {
        const std::vector<std::string>& arguments = report_.instanceStarted();
        ++instances_;
        if (timeline_) timeline_->instanceStarted(instances_, arguments);
    }

    void ending() {
        if (timeline_) timeline_->instanceEnding(instances_);
        report_.instanceEnding();
    }

    sim::World world_;
    const Scenario& scenario_;
    ScenarioDesktop desktop_;
    std::unique_ptr<Timeline> timeline_;
    Report report_;
    int instances_ = 0;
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
