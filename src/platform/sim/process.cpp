// The arguments, pid and standard output of platform/process.h on the simulated desktop.

#include "platform/sim/journal.h"
#include "platform/sim/process_control.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

namespace {

struct Process {
    std::vector<std::string> arguments{"/Applications/Tarvello.app/Contents/MacOS/Tarvello"};
    platform::Pid pid = kProgramPid;
    std::string output;
    std::size_t flushed = 0;
};

Process& process() {
    return current<Process>();
}

}  // namespace

void setProcessArguments(std::vector<std::string> arguments) {
    process().arguments = std::move(arguments);
}
void setCurrentPid(platform::Pid pid) {
    process().pid = pid;
}

std::string standardOutput() {
    return process().output;
}
std::string flushedStandardOutput() {
    return process().output.substr(0, process().flushed);
}

}  // namespace tarvello::sim

namespace tarvello::platform {

std::vector<std::string> processArguments() {
    return sim::process().arguments;
}
Pid currentPid() {
    return sim::process().pid;
}

void writeStandardOutput(const std::string& text) {
    sim::process().output += text;
    sim::addToJournal(sim::Output{text});
}
void flushStandardOutput() {
    sim::process().flushed = sim::process().output.size();
}

}  // namespace tarvello::platform
