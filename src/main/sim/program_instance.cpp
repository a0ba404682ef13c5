#include "main/sim/program_instance.h"

#include "main/entry.h"
#include "platform/sim/bundle_control.h"
#include "platform/sim/process_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/ui_control.h"
#include "platform/sim/world.h"

namespace tarvello {

namespace {

struct Followers {
    std::function<void()> started;
    std::function<void()> ending;
};

Followers& followers() {
    return sim::current<Followers>();
}

void beginProgram(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{programPath()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    sim::setProcessArguments(all);
    sim::beginInstance(sim::currentInstance() + 1);
    if (followers().started) followers().started();
    runTarvello();
}

// As a process ends: its pending work stops first; its process-wide objects go after, as they
// registered with the platform.
void endProgram() {
    if (followers().ending) followers().ending();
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

void followProgramInstances(std::function<void()> started, std::function<void()> ending) {
    followers() = {std::move(started), std::move(ending)};
}

}  // namespace tarvello
