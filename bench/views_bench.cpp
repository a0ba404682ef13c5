// Whole-tree re-render after each Model change: evaluating the views and rendering their trees.

#include <benchmark/benchmark.h>

#include "app/entry.h"
#include "help/help_view.h"
#include "menu/menu_content.h"
#include "platform/sim/ui_sim.h"
#include "platform/sim/world.h"
#include "program_instance.h"

namespace tarvello {
namespace {

// One running program on a fresh desktop, for the length of a benchmark.
struct RunningProgram {
    RunningProgram() {
        sim::resetWorld();
        startProgramInstance({"--just-granted"});
    }
    ~RunningProgram() {
        endProgramInstance();
        sim::resetWorld();
    }
};

void BM_HelpViewBody(benchmark::State& state) {
    RunningProgram program;
    const HelpView view(applicationModel());
    for (auto _ : state) benchmark::DoNotOptimize(view.body());
}
BENCHMARK(BM_HelpViewBody);

void BM_HelpViewRender(benchmark::State& state) {
    RunningProgram program;
    const platform::View tree = HelpView(applicationModel()).body();
    const std::set<std::string> allOpen{"The menu bar icon is dimmed",
                                        "Tarvello is switched on in Settings, but nothing happens",
                                        "It doesn't work in apps that were already open",
                                        "A dialog still opens scrolled to the left"};
    for (auto _ : state) benchmark::DoNotOptimize(sim::renderWindow(tree, allOpen));
}
BENCHMARK(BM_HelpViewRender);

void BM_MenuBody(benchmark::State& state) {
    RunningProgram program;
    const MenuContent menu(applicationModel());
    for (auto _ : state) benchmark::DoNotOptimize(menu.body());
}
BENCHMARK(BM_MenuBody);

}  // namespace
}  // namespace tarvello
