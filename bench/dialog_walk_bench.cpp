// A Save sheet announced in an application with many document windows: the requests each of its
// two notifications' series of checks makes, and the virtual time from the sheet to its write,
// with requests that cost nothing and with 1 ms each.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fresh_desktop.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/journal.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/workspace_control.h"
#include "platform/sim/world.h"
#include "watcher/watcher.h"

namespace {

using namespace tarvello;

constexpr platform::Pid kEditor = 900;
// The sheet appears this long after the start, once the checks of the attach have run.
constexpr double kSheetAt = 20.0;

nlohmann::json realSaveSheet() {
    std::ifstream file(std::string(TARVELLO_SOURCE_DIR) +
                       "/tests/data/dialogs/save-sheet-real.json");
    const nlohmann::json children = nlohmann::json::parse(file)["windows"][0]["children"];
    const auto sheet = std::find_if(children.begin(), children.end(), [](const auto& child) {
        return child.value("role", "") == "AXSheet";
    });
    return *sheet;
}

// An ordinary document window with six top-level children.
nlohmann::json documentWindow() {
    const nlohmann::json text = {
        {"role", "AXScrollArea"},
        {"children",
         {{{"role", "AXTextArea"}, {"value", "text"}},
          {{"role", "AXScrollBar"}, {"orientation", "AXVerticalOrientation"}, {"value", 0.0}}}}};
    return {{"role", "AXWindow"},
            {"subrole", "AXStandardWindow"},
            {"children",
             {text,
              {{"role", "AXButton"}, {"subrole", "AXCloseButton"}},
              {{"role", "AXButton"}, {"subrole", "AXFullScreenButton"}},
              {{"role", "AXButton"}, {"subrole", "AXMinimizeButton"}},
              {{"role", "AXToolbar"}},
              {{"role", "AXStaticText"}, {"value", "Letter.rtf"}}}}};
}

struct EventFigures {
    std::vector<std::size_t> requestsPerSeries;  // in the order the series began
    double toWrite = -1.0;                       // seconds from the sheet to its first write
};

// The sheet opens on the first window, announced by "AXWindowCreated" and "AXSheetCreated";
// both series of checks run to their end.
EventFigures announceSheet(const nlohmann::json& sheet) {
    const sim::JournalMark opening = sim::journalMark();
    const double shown = sim::now();
    const sim::LoadResult opened = sim::addSheet(sim::windowsOf(kEditor).front(), sheet, true);
    // Until five seconds pass without a request: with slow requests the ten checks queue up,
    // and one check takes a few seconds at most.
    std::size_t seen = 0;
    do {
        seen = sim::requestCount();
        sim::runFor(5.0);
    } while (sim::requestCount() != seen);
    // The checks' requests, by the series that queued them.
    std::map<std::uint64_t, std::size_t> requests;
    std::vector<std::uint64_t> order;
    const std::vector<sim::JournalEntry>& journal = sim::journal();
    for (std::size_t i = sim::keptSince(opening); i < journal.size(); ++i) {
        const sim::JournalEntry& entry = journal[i];
        if (!std::holds_alternative<sim::Request>(entry.what) || entry.queue != "Tarvello.ax") {
            continue;
        }
        if (!requests.contains(entry.origin)) order.push_back(entry.origin);
        ++requests[entry.origin];
    }
    EventFigures figures;
    for (const std::uint64_t origin : order) figures.requestsPerSeries.push_back(requests[origin]);
    for (const sim::JournalEntry& entry : sim::journalEntriesOf<sim::Write>(opening)) {
        if (std::get<sim::Write>(entry.what).result == platform::kAXErrorSuccess) {
            figures.toWrite = entry.time - shown;
            break;
        }
    }
    sim::closeWindow(opened.element);
    return figures;
}

void saveSheetAmongWindows(benchmark::State& state) {
    freshDesktop();
    const auto windows = static_cast<int>(state.range(0));
    const double latency = static_cast<double>(state.range(1)) / 1000.0;
    sim::setTrusted(true);
    sim::addApplication(kEditor);
    sim::setPace(kEditor, {latency, 0.0, 0.0});
    sim::setRunningApplications({{kEditor, "/Applications/TextEdit.app", 0, "TextEdit"}});
    for (int i = 0; i < windows; ++i) sim::openWindow(kEditor, documentWindow());
    Watcher::shared().start();
    sim::runUntil(kSheetAt);
    const nlohmann::json sheet = realSaveSheet();
    EventFigures figures;
    for (auto _ : state) figures = announceSheet(sheet);
    // The series begin in the order the notifications come.
    const char* const series[] = {"requests, AXWindowCreated", "requests, AXSheetCreated"};
    for (std::size_t i = 0; i < figures.requestsPerSeries.size() && i < 2; ++i) {
        state.counters[series[i]] = static_cast<double>(figures.requestsPerSeries[i]);
    }
    state.counters["ms to write"] = figures.toWrite * 1000.0;
    freshDesktop();
}

}  // namespace

BENCHMARK(saveSheetAmongWindows)
    ->ArgsProduct({{1, 10, 50, 200}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
