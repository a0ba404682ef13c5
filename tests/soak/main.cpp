// tarvello-soak [SEED] [EVENTS]: a long randomized soak on the simulated desktop. Prints what
// happened and every violation found; exits 1 when there was one. The same seed gives the same
// run, so a failure can be replayed and shrunk by running fewer events.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "soak.h"

int main(int argc, char** argv) {
    tarvello::soak::Options options;
    options.events = 20000;
    if (argc > 3) {
        std::fprintf(stderr, "usage: %s [SEED] [EVENTS]\n", argv[0]);
        return 2;
    }
    if (argc > 1) options.seed = std::strtoull(argv[1], nullptr, 10);
    if (argc > 2) options.events = std::atoi(argv[2]);
    const tarvello::soak::Report report = tarvello::soak::run(options);
    std::fputs(tarvello::soak::describe(report).c_str(), stdout);
    return report.violationCount == 0 ? 0 : 1;
}
