// Whole-tree re-render after each Model change: evaluating the views and rendering their trees.

#include <benchmark/benchmark.h>

#include "app/model.h"
#include "help/help_view.h"
#include "main/entry.h"
#include "main/sim/program_instance.h"
#include "menu/menu_content.h"
#include "platform/sim/defaults_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/ui_control.h"
#include "platform/sim/world.h"
#include "ui/view_diff.h"

namespace tarvello {
namespace {

// One running program on a fresh desktop, for the length of a benchmark; with the help window
// open unless told otherwise.
struct RunningProgram {
    explicit RunningProgram(bool withHelpWindow = true) {
        if (!withHelpWindow)
            sim::setDefault("helpShown", {platform::DefaultsObjectKind::boolean, true});
        startProgramInstance(withHelpWindow ? std::vector<std::string>{"--just-granted"}
                                            : std::vector<std::string>{});
        sim::runFor(0.0);
    }
    ~RunningProgram() { endProgramInstance(); }

    sim::World world;
};

void BM_HelpViewBody(benchmark::State& state) {
    RunningProgram program;
    const HelpView view(applicationModel());
    for (auto _ : state) benchmark::DoNotOptimize(view.body());
}
BENCHMARK(BM_HelpViewBody);

void BM_HelpViewRender(benchmark::State& state) {
    RunningProgram program;
    const ui::View tree = HelpView(applicationModel()).body();
    const std::set<std::string> allOpen{"The menu bar icon is dimmed",
                                        "Tarvello is switched on in Settings, but nothing happens",
                                        "It doesn't work in apps that were already open",
                                        "A dialog still opens scrolled to the left"};
    for (auto _ : state) benchmark::DoNotOptimize(sim::renderWindow(tree, allOpen));
}
BENCHMARK(BM_HelpViewRender);

// The diff a host applies after the user ticks Launch at Login: the whole help tree compared,
// one checkbox found.
void BM_HelpViewDiff(benchmark::State& state) {
    RunningProgram program;
    const ui::View before = HelpView(applicationModel()).body();
    applicationModel()->setLaunchAtLogin(!applicationModel()->launchAtLogin());
    sim::runFor(0.0);
    const ui::View after = HelpView(applicationModel()).body();
    for (auto _ : state) benchmark::DoNotOptimize(ui::diffViews(before, after));
    state.counters["changes"] = static_cast<double>(ui::diffViews(before, after).size());
}
BENCHMARK(BM_HelpViewDiff);

// A Model change as the hosts take it: the notification, then on the next main-queue turn the
// menu-bar scene and, once it exists (argument 1), the help window evaluate their trees again.
void BM_RebuildAfterModelChange(benchmark::State& state) {
    RunningProgram program(state.range(0) == 1);
    const std::shared_ptr<Model> model = applicationModel();
    for (auto _ : state) {
        model->setEnabled(!model->enabled());
        sim::runFor(0.0);
    }
    state.counters["help windows"] = static_cast<double>(sim::windows().size());
}
BENCHMARK(BM_RebuildAfterModelChange)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MenuBody(benchmark::State& state) {
    RunningProgram program;
    const MenuContent menu(applicationModel());
    for (auto _ : state) benchmark::DoNotOptimize(menu.body());
}
BENCHMARK(BM_MenuBody);

}  // namespace
}  // namespace tarvello
