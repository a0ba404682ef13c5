// tarvello-sim on the largest files its limits accept, each shape in a process of its own, as a
// user runs it: the peak RSS is the child's own (getrusage of the child, so the cases may run in
// one go), and the time is the wall time of the whole command. The files are written to a
// temporary folder first.
//   build/tarvello_bench --benchmark_filter=SimulatorLimits

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "read/scenario.h"

namespace {

namespace fs = std::filesystem;
using tarvello::sim::kElementLimit;
using tarvello::simtool::kEventLimit;
using tarvello::simtool::kRunningLimit;

// Comma-separated pieces, piece(i) for each i below count.
std::string joined(std::size_t count, const std::function<std::string(std::size_t)>& piece) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) text += ',';
        text += piece(i);
    }
    return text;
}

std::string number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// The user chooses a menu item that is not there, at every event: the largest report per byte
// of the file, since each one is listed with why.
std::string missingMenuItems() {
    return R"({"events":[)" +
           joined(kEventLimit, [](std::size_t) { return R"({"at":0,"menu":"x"})"; }) + "]}";
}

// The user switches between four applications every millisecond.
std::string switches() {
    const std::string apps = joined(4, [](std::size_t i) {
        return R"({"pid":)" + std::to_string(500 + i) + R"(,"name":"App"})";
    });
    return R"({"permission":true,"apps":[)" + apps + R"(],"events":[)" +
           joined(kEventLimit - 1,
                  [](std::size_t i) {
                      return R"({"at":)" + number(static_cast<double>(i) * 0.00001) +
                             R"(,"activate":)" + std::to_string(500 + i % 4) + "}";
                  }) +
           "]}";
}

// Elements at the element limit, each with the longest id that keeps the file under its size
// limit: every id is listed in the report, and in every request --explain tells.
std::string longIds() {
    const std::string padding(590, 'x');
    const std::string children = joined(kElementLimit - 2, [&](std::size_t i) {
        return R"({"role":"AXGroup","id":")" + std::to_string(i) + padding + R"("})";
    });
    return R"({"permission":true,"apps":[{"pid":431,"name":"T","windows":[{"role":"AXWindow",)"
           R"("children":[{"role":"AXSheet","children":[)" +
           children + "]}]}]}]}";
}

// One sheet announced by the same notification as many times as the event limit allows.
std::string repeatedNotification(std::size_t times) {
    return R"({"permission":true,"apps":[{"pid":431,"name":"T","windows":[{"role":"AXWindow"}]}],)"
           R"("events":[{"at":1,"sheet":{"pid":431,"window":0,"sheet":{"role":"AXSheet"},)"
           R"("notify":[)" +
           joined(times, [](std::size_t) { return R"("AXSheetCreated")"; }) + "]}}]}";
}

// Applications launched a millisecond apart, each quitting half a millisecond after.
std::string launches(std::size_t count) {
    return R"({"permission":true,"events":[)" +
           joined(count,
                  [](std::size_t i) {
                      const double at = static_cast<double>(i) * 0.001;
                      return R"({"at":)" + number(at) +
                             R"(,"launch":{"pid":5000,"name":"A"}},{"at":)" + number(at + 0.0005) +
                             R"(,"terminate":5000})";
                  }) +
           "]}";
}

// As many applications as may run at once, running for a day of virtual time.
std::string applicationsForADay() {
    return R"({"permission":true,"until":86400,"apps":[)" +
           joined(kRunningLimit,
                  [](std::size_t i) {
                      return R"({"pid":)" + std::to_string(5000 + i) + R"(,"name":"A"})";
                  }) +
           "]}";
}

// Windows opened one a millisecond in one application, until the request limit stops the run.
std::string windowsInOneApplication(std::size_t count) {
    return R"({"permission":true,"apps":[{"pid":431,"name":"T"}],"events":[)" +
           joined(count,
                  [](std::size_t i) {
                      return R"({"at":)" + number(static_cast<double>(i) * 0.001) +
                             R"(,"open":{"pid":431,"window":{"role":"AXWindow"}}})";
                  }) +
           "]}";
}

struct Outcome {
    int status = -1;
    double peakMegabytes = 0.0;
    double seconds = 0.0;
};

// Runs tarvello-sim with `arguments`, its output to /dev/null.
Outcome runTool(const std::vector<std::string>& arguments) {
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "tarvello-sim";
    std::vector<char*> argv{const_cast<char*>("tarvello-sim")};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // ru_maxrss is in KiB on Linux.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            static_cast<double>(usage.ru_maxrss) / 1024.0, took.count()};
}

// The report's top-level "requests", read from its text: the report may be hundreds of MB.
std::optional<double> reportedRequests(const fs::path& report) {
    std::ifstream file(report);
    if (!file) return std::nullopt;
    const std::string key = "  \"requests\": ";
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with(key)) return std::stod(line.substr(key.size()));
    }
    return std::nullopt;
}

void limitCase(benchmark::State& state, const std::function<std::string()>& make,
               const std::vector<std::string>& options) {
    const fs::path directory =
        fs::temp_directory_path() / ("tarvello-limits-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    const fs::path file = directory / "scenario.json";
    std::ofstream(file, std::ios::binary) << make();
    std::vector<std::string> arguments = options;
    for (std::string& argument : arguments) {
        if (argument == "REPORT") argument = (directory / "report.json").string();
    }
    arguments.push_back(file.string());
    Outcome outcome;
    for (auto _ : state) {
        outcome = runTool(arguments);
        state.SetIterationTime(outcome.seconds);
    }
    state.counters["fileMB"] = static_cast<double>(fs::file_size(file)) / 1e6;
    state.counters["peakRssMB"] = outcome.peakMegabytes;
    state.counters["status"] = outcome.status;
    if (const auto requests = reportedRequests(directory / "report.json")) {
        state.counters["requests"] = *requests;
    }
    fs::remove_all(directory);
}

void registerCases() {
    struct Case {
        const char* name;
        std::function<std::string()> make;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases = {
        {"missingMenuItems/report", missingMenuItems, {"--quiet", "--report", "REPORT"}},
        {"switches/timeline", switches, {}},
        {"longIds/report", longIds, {"--quiet", "--report", "REPORT"}},
        {"longIds/timeline", longIds, {}},
        {"longIds/explainJson", longIds, {"--explain", "--json"}},
        {"repeatedNotification:100000", [] { return repeatedNotification(100'000); }, {"--quiet"}},
        {"repeatedNotification:limit",
         [] { return repeatedNotification(kEventLimit - 1); },
         {"--quiet"}},
        {"launches:50000", [] { return launches(50'000); }, {"--quiet"}},
        {"applicationsForADay", applicationsForADay, {"--quiet"}},
        {"windowsInOneApplication:500",
         [] { return windowsInOneApplication(500); },
         {"--quiet", "--report", "REPORT"}},
        {"windowsInOneApplication:5000", [] { return windowsInOneApplication(5000); }, {"--quiet"}},
    };
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark(
            (std::string("SimulatorLimits/") + c.name).c_str(),
            [c](benchmark::State& state) { limitCase(state, c.make, c.options); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
}

const bool registered = (registerCases(), true);

}  // namespace
