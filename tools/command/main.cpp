// tarvello-sim: the whole program on the simulated desktop, driven by a scenario file.

#include <unistd.h>

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "command/command_line.h"

namespace {

// The file the run was reading, for the one line an allocation failure ends with.
std::string inputName(const std::vector<std::string>& arguments) {
    const auto line = tarvello::simtool::parseCommandLine(arguments).commandLine;
    const auto file = line.explain ? line.explain : line.scenario;
    if (!file) return "the tour";
    return *file == "-" ? "<stdin>" : *file;
}

std::string outOfMemoryLine;

// Ends the run where memory ran out rather than unwinding: the JSON library frees a large
// document through a stack it allocates inside a destructor, and a failure there would end in
// std::terminate.
[[noreturn]] void outOfMemory() {
    std::cout.flush();
    const std::string& line = outOfMemoryLine;
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Made before the run: once memory has run out, the line must not need more of it.
    outOfMemoryLine = inputName(arguments) + ": out of memory\n";
    std::set_new_handler(outOfMemory);
    try {
        return tarvello::simtool::simulatorMain(arguments, std::cin, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}
