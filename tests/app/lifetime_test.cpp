#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "../main/program_fixture.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/workspace_control.h"
#include "platform/sim/world.h"
#include "watcher/watcher.h"

namespace tarvello {
namespace {

class Lifetime : public ProgramTest {};

// What the exit check looks at; set up inside the dying child and never destroyed.
struct AtExit {
    std::weak_ptr<Watcher> watcher;
    std::weak_ptr<Model> model;
    std::shared_ptr<platform::RepeatingTimer> resyncTimer;
};
AtExit* atExit = nullptr;

// Registered before the program's objects come to life, so it runs after any destructor of
// theirs that exit would run.
void checkNothingEndedAtExit() {
    const bool intact =
        !atExit->watcher.expired() && !atExit->model.expired() && atExit->resyncTimer->isValid();
    if (!intact) std::fputs("a process-wide object was destroyed at exit\n", stderr);
    std::_Exit(intact ? 0 : 1);
}

// Runs a trusted instance, then ends the process as terminate: does.
[[noreturn]] void runThenExit() {
    // Never ended: nothing is destroyed at exit.
    new sim::World;
    sim::setTrusted(true);
    std::atexit(checkNothingEndedAtExit);
    startProgramInstance({});
    atExit = new AtExit{Watcher::shared().weak_from_this(), applicationModel(),
                        Watcher::shared().resyncTimer};
    std::exit(0);
}

TEST(LifetimeAtExit, TheWatcherAndTheModelOutliveExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, where nothing exists yet
    EXPECT_EXIT(runThenExit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Lifetime, EndingAnInstanceResetsWhatTheNextOneStartsAfresh) {
    sim::setTrusted(true);
    start();
    const std::weak_ptr<Watcher> first = Watcher::shared().weak_from_this();
    const auto firstTimer = Watcher::shared().resyncTimer;
    ASSERT_TRUE(firstTimer);
    EXPECT_EQ(sim::workspaceObserverCount(), 3u);

    endProgramInstance();
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(firstTimer->isValid());
    EXPECT_EQ(sim::workspaceObserverCount(), 0u);
    EXPECT_EQ(applicationModel(), nullptr);

    start();
    EXPECT_TRUE(Watcher::shared().started);
    EXPECT_TRUE(Watcher::shared().resyncTimer->isValid());
    EXPECT_EQ(sim::workspaceObserverCount(), 3u);
}

}  // namespace
}  // namespace tarvello
