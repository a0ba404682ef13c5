// tarvello-sim: the whole program on the simulated desktop, driven by a scenario file.

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "command_line.h"

namespace {

// The file the run was reading, for the one line an allocation failure ends with.
std::string inputName(const std::vector<std::string>& arguments) {
    const auto line = tarvello::simtool::parseCommandLine(arguments).commandLine;
    const auto file = line.explain ? line.explain : line.scenario;
    if (!file) return "the tour";
    return *file == "-" ? "<stdin>" : *file;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Named before the run: once memory has run out, the line must not need more of it.
    const std::string input = inputName(arguments);
    try {
        return tarvello::simtool::simulatorMain(arguments, std::cin, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << input << ": out of memory\n";
        return 2;
    }
}
