// The watcher's main-queue work: one resync tick over many running applications, most of them
// observed already, and one event with its five checks on the recorded Save sheet.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model.h"
#include "fresh_desktop.h"
#include "live_heap.h"
#include "main/entry.h"
#include "main/sim/program_instance.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/workspace_control.h"
#include "platform/sim/world.h"
#include "watcher/watcher.h"

namespace {

using namespace tarvello;

constexpr platform::Pid kFirstPid = 1000;
constexpr platform::Pid kEditor = 900;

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
    freshDesktop();
    sim::setRunningApplications(desktopOf(static_cast<int>(state.range(0))));
    Watcher& watcher = Watcher::shared();
    watcher.start();
    // Let the checks of the first attach run, so that the tick is the only work.
    sim::runUntil(2.0);
    for (auto _ : state) watcher.syncApps();
    state.counters["observed"] = static_cast<double>(watcher.observers.size());
    freshDesktop();
}

// From scheduleChecks to the counted fix: the main-queue part and the five checks on axQueue.
void eventOnSaveSheet(benchmark::State& state) {
    freshDesktop();
    const sim::LoadResult loaded = sim::loadApplicationFile(
        kEditor, std::string(TARVELLO_SOURCE_DIR) + "/tests/data/dialogs/save-sheet-column.json");
    if (!loaded) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    const sim::NodePtr bar = sim::findElement(kEditor, "save-browser-bar");
    Watcher& watcher = Watcher::shared();
    std::size_t requests = 0;
    {
        // The journal keeps nothing while a reader takes it, so that it does not grow with the
        // iterations; the requests are counted all the same.
        const sim::JournalReader discard([](const sim::JournalEntry&) {});
        for (auto _ : state) {
            state.PauseTiming();
            sim::setValue(bar, 0.0);
            const sim::JournalMark checked = sim::journalMark();
            state.ResumeTiming();
            watcher.scheduleChecks(kEditor);
            sim::runFor(1.5);
            requests = sim::requestCount(checked);
        }
    }
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["fixed"] = benchmark::Counter(static_cast<double>(watcher.fixedCount),
                                                 benchmark::Counter::kAvgIterations);
    freshDesktop();
}

// The main-queue part of one event: queuing its five checks (its one countFix adds a counter).
void scheduleChecksOnly(benchmark::State& state) {
    freshDesktop();
    sim::addApplication(kEditor);
    Watcher& watcher = Watcher::shared();
    for (auto _ : state) {
        watcher.scheduleChecks(kEditor);
        state.PauseTiming();
        sim::runFor(1.5);
        state.ResumeTiming();
    }
    freshDesktop();
}

// The Save fixture cut in two: its document window without the sheet, and the sheet.
std::pair<nlohmann::json, nlohmann::json> documentAndSheet() {
    std::ifstream file(std::string(TARVELLO_SOURCE_DIR) +
                       "/tests/data/dialogs/save-sheet-column.json");
    nlohmann::json document = nlohmann::json::parse(file)["windows"][0];
    auto& children = document["children"];
    const auto sheet = std::find_if(children.begin(), children.end(), [](const auto& child) {
        return child.value("role", "") == "AXSheet";
    });
    nlohmann::json sheetTree = *sheet;
    children.erase(sheet);
    return {document, sheetTree};
}

// One event end to end in a running program: a Save sheet opens on a document window, its two
// notifications reach the observer, both series of checks run, the fix is counted and the views
// re-read the Model. The resync and poll timers run too, as they do between events.
void fullEventEndToEnd(benchmark::State& state) {
    freshDesktop();
    sim::setTrusted(true);
    sim::addApplication(kEditor);
    sim::setRunningApplications({{kEditor, "/Applications/TextEdit.app", 0, "TextEdit"}});
    const auto [document, sheet] = documentAndSheet();
    const sim::NodePtr window = sim::openWindow(kEditor, document).element;
    startProgramInstance();
    sim::runFor(2.0);
    std::size_t requests = 0;
    {
        const sim::JournalReader discard([](const sim::JournalEntry&) {});
        for (auto _ : state) {
            // Building the sheet is the other application's work; its notifications wait queued.
            state.PauseTiming();
            const sim::JournalMark opening = sim::journalMark();
            const sim::LoadResult opened = sim::addSheet(window, sheet, true);
            state.ResumeTiming();
            sim::runFor(1.5);
            state.PauseTiming();
            requests = sim::requestCount(opening);
            sim::closeWindow(opened.element);
            state.ResumeTiming();
        }
    }
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["fixed"] = benchmark::Counter(
        static_cast<double>(applicationModel()->fixedCount()), benchmark::Counter::kAvgIterations);
    endProgramInstance();
    freshDesktop();
}

// What observing one application keeps: the watcher's entry with its observer and run-loop
// source, and the simulated system's records of them, averaged over a desktop of 100.
void memoryPerObservedApplication(benchmark::State& state) {
    freshDesktop();
    const auto applications = desktopOf(100);
    Watcher& watcher = Watcher::shared();
    watcher.start();
    // The journal keeps nothing while a reader takes it: the figure is the watcher's and the
    // system's, not the record's.
    std::optional<sim::JournalReader> discard;
    discard.emplace([](const sim::JournalEntry&) {});
    const auto observe = [&watcher](std::vector<platform::RunningApplication> running) {
        sim::setRunningApplications(std::move(running));
        watcher.syncApps();
        sim::runFor(2.0);
    };
    // Once through, so that logs and queues have grown to their working size.
    observe(applications);
    observe({});
    double perApplication = 0.0;
    for (auto _ : state) {
        sim::setRunningApplications(applications);
        const auto before = static_cast<double>(bench::liveHeapBytes());
        observe(applications);
        perApplication = (static_cast<double>(bench::liveHeapBytes()) - before) /
                         static_cast<double>(watcher.observers.size());
        state.PauseTiming();
        observe({});
        state.ResumeTiming();
    }
    state.counters["bytes per application"] = perApplication;
    discard.reset();
    freshDesktop();
}

}  // namespace

BENCHMARK(fullEventEndToEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(memoryPerObservedApplication)->Iterations(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(scheduleChecksOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(syncAppsTick)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(eventOnSaveSheet)->Unit(benchmark::kMicrosecond);
