// The watcher's main-queue work: one resync tick over many running applications, most of them
// observed already, and one event with its five checks on the recorded Save sheet.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/sim/accessibility_sim.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/workspace_sim.h"
#include "platform/sim/world.h"
#include "watcher/watcher.h"

namespace {

using namespace tarvello;

constexpr platform::Pid kFirstPid = 1000;
constexpr platform::Pid kEditor = 900;

void resetAll() {
    Watcher::resetShared();
    sim::resetWorld();
}

// Every tenth application is an agent and every twentieth a tool without a bundle; the rest
// are regular applications that accept an observer.
std::vector<platform::RunningApplication> desktopOf(int count) {
    std::vector<platform::RunningApplication> applications;
    for (int i = 0; i < count; ++i) {
        const platform::Pid pid = kFirstPid + i;
        const std::string name = "App " + std::to_string(i);
        platform::RunningApplication app{pid, "/Applications/" + name + ".app", 0, name};
        if (i % 10 == 9) app.activationPolicy = 1;
        if (i % 20 == 4) app.bundleURLPath.reset();
        sim::addApplication(pid);
        applications.push_back(app);
    }
    return applications;
}

void syncAppsTick(benchmark::State& state) {
    resetAll();
    sim::setRunningApplications(desktopOf(static_cast<int>(state.range(0))));
    Watcher& watcher = Watcher::shared();
    watcher.start();
    // Let the checks of the first attach run, so that the tick is the only work.
    sim::runUntil(2.0);
    for (auto _ : state) watcher.syncApps();
    state.counters["observed"] = static_cast<double>(watcher.observers.size());
    resetAll();
}

// From scheduleChecks to the counted fix: the main-queue part and the five checks on axQueue.
void eventOnSaveSheet(benchmark::State& state) {
    resetAll();
    const sim::LoadResult loaded = sim::loadApplicationFile(
        kEditor, std::string(TARVELLO_SOURCE_DIR) + "/tests/data/dialogs/save-sheet-column.json");
    if (!loaded) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    const sim::NodePtr bar = sim::findElement(kEditor, "save-browser-bar");
    Watcher& watcher = Watcher::shared();
    std::size_t requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim::setValue(bar, 0.0);
        sim::clearLogs();
        state.ResumeTiming();
        watcher.scheduleChecks(kEditor);
        sim::runFor(1.5);
        requests = sim::requests().size();
    }
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["fixed"] = benchmark::Counter(static_cast<double>(watcher.fixedCount),
                                                 benchmark::Counter::kAvgIterations);
    resetAll();
}

// The main-queue part of one event: queuing its five checks (its one countFix adds a counter).
void scheduleChecksOnly(benchmark::State& state) {
    resetAll();
    sim::addApplication(kEditor);
    Watcher& watcher = Watcher::shared();
    for (auto _ : state) {
        watcher.scheduleChecks(kEditor);
        state.PauseTiming();
        sim::runFor(1.5);
        state.ResumeTiming();
    }
    resetAll();
}

}  // namespace

BENCHMARK(scheduleChecksOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(syncAppsTick)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(eventOnSaveSheet)->Unit(benchmark::kMicrosecond);
