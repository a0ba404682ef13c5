// fixDialogs on every dialog of tests/data/dialogs, beside the fix step by step that asks again
// whatever a step needs: the requests of one call beside the fewest any fix can make, and its
// time with requests that cost nothing and with requests that each take 0.3 ms, as a busy
// application's do.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/accessibility_control.h"
#include "platform/sim/world.h"
#include "reference_fix.h"
#include "watcher/fix_dialogs.h"

namespace {

using namespace tarvello;

constexpr platform::Pid kPid = 4242;
// Real Macs answered a busy application's requests in about 0.3 ms each.
constexpr double kBusyLatency = 0.0003;

struct RequestFigures {
    std::size_t roundTrips = 0;  // reads and writes: the requests that reach the application
    std::size_t distinct = 0;    // distinct (element, attribute) reads, plus the writes
};

// Creating the application element and setting its timeout stay in the calling process, so
// only reads and writes are round trips to the application.
RequestFigures figuresOf(const std::vector<sim::Request>& requests) {
    RequestFigures figures;
    std::set<std::pair<std::string, std::string>> reads;
    for (const sim::Request& request : requests) {
        if (request.operation == "copyAttributeValue") {
            ++figures.roundTrips;
            reads.emplace(request.element, request.attribute);
        } else if (request.operation == "setAttributeValue") {
            ++figures.roundTrips;
            ++figures.distinct;
        }
    }
    figures.distinct += reads.size();
    return figures;
}

using Fix = bool (*)(platform::Pid);

void fixRecordedDialog(benchmark::State& state, const nlohmann::json& application, Fix fix) {
    const sim::World world;
    const auto load = [&] {
        const sim::LoadResult loaded = sim::loadApplication(kPid, application);
        if (!loaded) state.SkipWithError(loaded.error.c_str());
        return bool(loaded);
    };
    if (!load()) return;
    fix(kPid);
    const RequestFigures figures = figuresOf(sim::requests());
    const std::size_t requests = sim::requestCount();
    // A reader that keeps nothing, so that the journal does not grow with the iterations.
    const sim::JournalReader discard([](const sim::JournalEntry&) {});
    for (auto _ : state) {
        // A fresh copy, so that every call finds the bars where the file puts them.
        state.PauseTiming();
        load();
        state.ResumeTiming();
        benchmark::DoNotOptimize(fix(kPid));
    }
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["round trips"] = static_cast<double>(figures.roundTrips);
    state.counters["distinct"] = static_cast<double>(figures.distinct);
    // What a busy application makes of the round trips: each one waits its answer.
    state.counters["busy ms"] = static_cast<double>(figures.roundTrips) * kBusyLatency * 1000.0;
}

// One benchmark per fixture, fix and latency, named after the file.
const bool registered = [] {
    const std::filesystem::path folder =
        std::filesystem::path(TARVELLO_SOURCE_DIR) / "tests/data/dialogs";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file);
        const nlohmann::json application = nlohmann::json::parse(in);
        const std::string name = "fixRecordedDialog/" + file.stem().string();
        for (const auto& [variant, fix] :
             {std::pair<const char*, Fix>("steps", reference::fixDialogs),
              std::pair<const char*, Fix>("program", fixDialogs)}) {
            const std::string full = name + "/" + variant;
            benchmark::RegisterBenchmark(full.c_str(), fixRecordedDialog, application, fix)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}();

}  // namespace
