// tarvello-sim on large scenarios: a million events, a thousand Open panels left open, and
// thousands of sheets at one instant told in the timeline. Each runs once (a run is seconds);
// peak RSS is the process's, so run one at a time:
//   build/tarvello_bench --benchmark_filter=Simulator/events
//   build/tarvello_bench --benchmark_filter=Simulator/panels
//   build/tarvello_bench --benchmark_filter=Simulator/sheets

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/sim/accessibility_control.h"
#include "tell/run_and_tell.h"

namespace {

using nlohmann::json;

double peakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

json app(int pid) {
    return {{"pid", pid},
            {"name", "App " + std::to_string(pid)},
            {"windows", {{{"role", "AXWindow"}}}}};
}

// The user switches between four applications every millisecond, as a file's text: written
// directly, so that no document of the million events raises the peak.
std::string manyEventsText(int count) {
    json scenario = {{"permission", true}, {"apps", json::array()}};
    for (int i = 0; i < 4; ++i) scenario["apps"].push_back(app(500 + i));
    std::string text = scenario.dump();
    text.pop_back();
    text += R"(,"events":[)";
    for (int i = 0; i < count; ++i) {
        text += (i ? "," : "") + json{{"at", i * 0.001}, {"activate", 500 + i % 4}}.dump();
    }
    return text + "]}";
}

// Every id made unique for the copy numbered `copy`, "#id" references with them.
json renamed(const json& value, int copy) {
    const std::string suffix = "-" + std::to_string(copy);
    if (value.is_object()) {
        json out = json::object();
        for (const auto& [key, field] : value.items()) {
            out[key] = key == "id" ? json(field.get<std::string>() + suffix) : renamed(field, copy);
        }
        return out;
    }
    if (value.is_array()) {
        json out = json::array();
        for (const auto& item : value) out.push_back(renamed(item, copy));
        return out;
    }
    if (value.is_string() && value.get<std::string>().starts_with('#')) {
        return value.get<std::string>() + suffix;
    }
    return value;
}

// Open panels in column view, one every millisecond, spread over `apps` applications, and
// never closed. A panel has 89 elements, so a scenario file holds at most 1,122 of them.
json openPanels(int count, int apps) {
    std::ifstream file(TARVELLO_SOURCE_DIR "/tests/data/dialogs/open-panel-column.json");
    const json panel = json::parse(file)["windows"][0];
    json scenario = {{"permission", true}, {"apps", json::array()}, {"events", json::array()}};
    for (int i = 0; i < apps; ++i) scenario["apps"].push_back(app(500 + i));
    for (int i = 0; i < count; ++i) {
        scenario["events"].push_back(
            {{"at", i * 0.001},
             {"open", {{"pid", 500 + i % apps}, {"window", renamed(panel, i)}}}});
    }
    return scenario;
}

// `count` sheets without a browser, all at the same moment, one on each of two windows of half
// as many applications: every event's checks are in flight at once, and the timeline tells each
// one's findings.
json sheetsAtOnce(int count) {
    json scenario = {{"permission", true},
                     {"defaults", {{"helpShown", true}}},
                     {"apps", json::array()},
                     {"events", json::array()},
                     {"until", 5}};
    const json sheet = {{"role", "AXSheet"}, {"children", {{{"role", "AXTextField"}}}}};
    for (int i = 0; i < count / 2; ++i) {
        json twoWindows = app(500 + i);
        twoWindows["windows"].push_back(twoWindows["windows"][0]);
        scenario["apps"].push_back(twoWindows);
        for (int window : {0, 1}) {
            scenario["events"].push_back(
                {{"at", 1}, {"sheet", {{"pid", 500 + i}, {"window", window}, {"sheet", sheet}}}});
        }
    }
    return scenario;
}

// As tarvello-sim runs, which keeps counts of the reads, not their log.
void run(benchmark::State& state, const json& scenario) {
    std::size_t writes = 0;
    std::size_t requests = 0;
    for (auto _ : state) {
        const auto result = tarvello::simtool::runScenario(scenario, {}, "bench", nullptr);
        // Past the request limit the run stops, and a refused scenario never starts: no report.
        if (!result.error.empty()) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        writes = result.report["writes"].size();
        requests = result.report["requests"].get<std::size_t>();
    }
    state.counters["writes"] = static_cast<double>(writes);
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["peakRssMB"] = peakRssMegabytes();
}

// As tarvello-sim reads a file: from the text.
void millionEvents(benchmark::State& state) {
    const std::string text = manyEventsText(1'000'000);
    std::size_t requests = 0;
    for (auto _ : state) {
        const auto parsed = tarvello::simtool::readScenario(text);
        const auto result = tarvello::simtool::runScenario(parsed, {}, "bench", nullptr);
        if (!result.error.empty()) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        requests = result.report["requests"].get<std::size_t>();
    }
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["textMB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["peakRssMB"] = peakRssMegabytes();
}
BENCHMARK(millionEvents)->Name("Simulator/events:1000000")->Iterations(1)->Unit(benchmark::kSecond);

void openPanelsLeftOpen(benchmark::State& state) {
    run(state, openPanels(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}
BENCHMARK(openPanelsLeftOpen)
    ->Name("Simulator")
    ->ArgNames({"panels", "apps"})
    ->Args({1000, 100})
    ->Args({1000, 40})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void sheetsAtOnceTold(benchmark::State& state) {
    const json scenario = sheetsAtOnce(static_cast<int>(state.range(0)));
    std::size_t lines = 0;
    for (auto _ : state) {
        std::ostringstream timeline;
        tarvello::simtool::runScenario(scenario, {}, "bench", &timeline);
        const std::string text = timeline.str();
        lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(sheetsAtOnceTold)
    ->Name("Simulator/sheets")
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
