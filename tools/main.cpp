// tarvello-sim: the whole program on the simulated desktop, driven by a scenario file.

#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return tarvello::simtool::simulatorMain(arguments, std::cin, std::cout, std::cerr);
}
