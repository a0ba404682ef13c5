// tarvello-soak [SEED] [EVENTS]: a long randomized soak on the simulated desktop. Prints what
// happened and every violation found; exits 1 when there was one. The same seed gives the same
// run, so a failure can be replayed and shrunk by running fewer events; a run with a violation
// is also written beside the program as soak-SEED.json, a scenario tarvello-sim replays.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "soak.h"

int main(int argc, char** argv) {
    tarvello::soak::Options options;
    options.events = 20000;
    const std::string fault = tarvello::soak::parseOptions({argv + 1, argv + argc}, options);
    if (!fault.empty()) {
        std::fprintf(stderr, "tarvello-soak: %s (usage: %s [SEED] [EVENTS])\n", fault.c_str(),
                     argv[0]);
        return 2;
    }
    const std::filesystem::path scenario = std::filesystem::absolute(argv[0]).parent_path() /
                                           ("soak-" + std::to_string(options.seed) + ".json");
    options.scenario = scenario.string();
    const tarvello::soak::Report report = tarvello::soak::run(options);
    std::fputs(tarvello::soak::describe(report).c_str(), stdout);
    if (report.violationCount == 0) return 0;
    if (std::filesystem::exists(scenario)) {
        std::printf(
            "  the run as a scenario: %s (tarvello-sim FILE replays it; --explain FILE "
            "tells the dialog fix at its end)\n",
            scenario.c_str());
    }
    return 1;
}
