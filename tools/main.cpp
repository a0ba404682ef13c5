// tarvello-sim: the whole program on the simulated desktop, driven by a scenario file.

#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "platform/sim/accessibility_control.h"

int main(int argc, char** argv) {
    // A long run makes millions of requests: the timeline and report need only their count.
    tarvello::sim::keepRequestLog(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return tarvello::runner::simulatorMain(arguments, std::cin, std::cout, std::cerr);
}
