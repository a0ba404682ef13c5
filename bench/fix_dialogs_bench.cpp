// fixDialogs on the recorded dialogs: the accessibility requests of one call, and its time with
// requests that cost nothing and with requests that each take 0.3 ms, as a busy application's do.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/sim/accessibility_sim.h"
#include "platform/sim/world.h"
#include "watcher/fix_dialogs.h"

namespace {

using namespace tarvello;

constexpr sim::Pid kPid = 4242;
constexpr double kBusyLatency = 0.0003;

// scrollBar: the bar the fix writes, put back to the left edge before each call; "" for none.
void fixRecordedDialog(benchmark::State& state, const char* file, const char* scrollBar,
                       double latency) {
    sim::resetWorld();
    const sim::LoadResult loaded = sim::loadApplicationFile(
        kPid, std::string(TARVELLO_SOURCE_DIR) + "/tests/data/dialogs/" + file);
    if (!loaded) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    const sim::NodePtr bar = sim::findElement(kPid, scrollBar);
    sim::setRequestLatency(latency);
    std::size_t requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (bar) sim::setValue(bar, 0.0);
        sim::clearLogs();
        state.ResumeTiming();
        benchmark::DoNotOptimize(fixDialogs(kPid));
        requests = sim::requests().size();
    }
    state.counters["requests"] = static_cast<double>(requests);
    sim::resetWorld();
}

}  // namespace

BENCHMARK_CAPTURE(fixRecordedDialog, save_sheet_column, "save-sheet-column.json",
                  "save-browser-bar", 0.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fixRecordedDialog, open_panel_column, "open-panel-column.json",
                  "open-browser-bar", 0.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fixRecordedDialog, save_sheet_list, "save-sheet-list.json", "", 0.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fixRecordedDialog, open_panel_list, "open-panel-list.json", "", 0.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fixRecordedDialog, save_sheet_column_busy, "save-sheet-column.json",
                  "save-browser-bar", kBusyLatency)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fixRecordedDialog, open_panel_column_busy, "open-panel-column.json",
                  "open-browser-bar", kBusyLatency)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fixRecordedDialog, save_sheet_list_busy, "save-sheet-list.json", "", kBusyLatency)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fixRecordedDialog, open_panel_list_busy, "open-panel-list.json", "", kBusyLatency)
    ->Unit(benchmark::kMillisecond);
