// tarvello-soak [SEED] [EVENTS]: a long randomized soak on the simulated desktop. Prints what
// happened and every violation found; exits 1 when there was one. The same seed gives the same
// run, so a failure can be replayed and shrunk by running fewer events.

#include <cstdio>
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
    const tarvello::soak::Report report = tarvello::soak::run(options);
    std::fputs(tarvello::soak::describe(report).c_str(), stdout);
    return report.violationCount == 0 ? 0 : 1;
}
