// launchProcess and terminateApplication of platform/process.h on the simulated desktop.

#include "platform/sim/process_control.h"

#include <sstream>

#include "platform/process.h"
#include "platform/sim/bundle_control.h"
#include "platform/sim/call_trace.h"
#include "platform/sim/journal.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

namespace {

struct ProcessLaunch {
    bool launchFails = false;
    InstanceStart start;
    InstanceEnd end;
    bool running = false;
    bool ending = false;
    bool endsWithWorld = false;  // an instance still running as the world ends is killed then
    // What the running instance's process-wide objects registered to end with it.
    std::vector<std::function<void()>> processEnds;
    // The same, registered while no instance ran: the program a test drives directly.
    std::vector<std::function<void()>> outsideEnds;
};

ProcessLaunch& state() {
    return current<ProcessLaunch>();
}

// The last registered first; an ending may register another, which ends in its turn.
void runEnds(std::vector<std::function<void()>> ProcessLaunch::*list) {
    while (!(state().*list).empty()) {
        const std::function<void()> end = std::move((state().*list).back());
        (state().*list).pop_back();
        end();
    }
}

// A world that ends while the program runs ends it first, as the machine's shutdown does.
void endWithWorld() {
    if (state().endsWithWorld) return;
    state().endsWithWorld = true;
    World::current().atEnd([] {
        killInstance();
        endProcess();
    });
}

// The words of an unquoted shell parameter: split at blanks, empty ones vanish.
std::vector<std::string> shellWords(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

bool isRelaunch(const std::string& executable, const std::vector<std::string>& arguments) {
    return executable == platform::kRelaunchShell && arguments.size() == 4 &&
           arguments[0] == "-c" && arguments[1] == platform::kRelaunchShellLine;
}

}  // namespace

std::vector<LaunchProcessCall> launches() {
    return journalOf<LaunchProcessCall>();
}
void setLaunchFails(bool fails) {
    state().launchFails = fails;
}

void setInstanceHooks(InstanceStart start, InstanceEnd end) {
    state().start = std::move(start);
    state().end = std::move(end);
}

void openApplication(const std::string& path, const std::vector<std::string>& arguments) {
    if (path != bundlePath() || state().running) return;
    state().running = true;
    endWithWorld();
    addToJournal(InstanceStarted{arguments});
    if (state().start) state().start(arguments);
}

bool instanceRunning() {
    return state().running;
}

void killInstance() {
    if (!state().running) return;
    state().running = false;
    state().ending = false;
    addToJournal(InstanceEnding{});
    if (state().end) state().end();
    runEnds(&ProcessLaunch::processEnds);
}

void endProcess() {
    runEnds(&ProcessLaunch::outsideEnds);
}

}  // namespace tarvello::sim

namespace tarvello::platform {

bool launchProcess(const std::string& executablePath, const std::vector<std::string>& arguments) {
    sim::traceCall(sim::PlatformCall::Name::launchProcess, executablePath);
    sim::addToJournal(sim::LaunchProcessCall{executablePath, arguments});
    if (sim::state().launchFails) return false;
    if (sim::isRelaunch(executablePath, arguments)) {
        // The shell sleeps one second, then opens the bundle at $0 with the words of $1.
        sim::submitDesktop(sim::now() + 1.0,
                           [path = arguments[2], words = sim::shellWords(arguments[3])] {
                               sim::openApplication(path, words);
                           });
    }
    return true;
}

void atProcessEnd(std::function<void()> end) {
    auto& list = sim::state().running ? sim::state().processEnds : sim::state().outsideEnds;
    list.push_back(std::move(end));
    sim::endWithWorld();
}

// The sim cannot stop code midway, so the instance ends once the task that asked has returned;
// whatever that task queued afterwards goes with the instance.
void terminateApplication() {
    sim::traceCall(sim::PlatformCall::Name::terminateApplication);
    if (!sim::state().running || sim::state().ending) return;
    sim::state().ending = true;
    sim::afterCurrentTask([] {
        if (sim::state().ending) sim::killInstance();
    });
}

}  // namespace tarvello::platform
