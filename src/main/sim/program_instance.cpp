#include "main/sim/program_instance.h"

#include "main/entry.h"
#include "platform/sim/bundle_control.h"
#include "platform/sim/process_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/ui_control.h"
#include "platform/sim/world.h"

namespace tarvello {

namespace {

void beginProgram(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{programPath()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    sim::setProcessArguments(all);
    sim::beginInstance(sim::currentInstance() + 1);
    runTarvello();
}

// As a process ends: its pending work stops first; its process-wide objects go after, as they
// registered with the platform.
void endProgram() {
    sim::dropInstanceTasks(sim::currentInstance());
    sim::endApplication();
}

}  // namespace

std::string programPath() {
    return sim::bundlePath() + "/Contents/MacOS/Tarvello";
}

void startProgramInstance(const std::vector<std::string>& arguments) {
    sim::setInstanceHooks(beginProgram, endProgram);
    sim::openApplication(sim::bundlePath(), arguments);
}

void endProgramInstance() {
    sim::killInstance();
}

}  // namespace tarvello
