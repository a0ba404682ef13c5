#pragma once

// Runs the whole program on a fresh simulated desktop, one instance after another, for tests
// of the Model, the permission, the start-up, the menu and the help window.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/model.h"
#include "main/entry.h"
#include "main/sim/program_instance.h"
#include "platform/defaults.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/defaults_control.h"
#include "platform/sim/process_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/ui_control.h"
#include "platform/sim/workspace_control.h"
#include "platform/sim/world.h"
#include "watcher/watcher.h"

namespace tarvello {

class ProgramTest : public ::testing::Test {
  protected:
    sim::World world_;

    void TearDown() override {
        endProgramInstance();
        EXPECT_EQ(sim::liveHandles().total(), 0);
    }

    static std::shared_ptr<Model> start(const std::vector<std::string>& arguments = {}) {
        startProgramInstance(arguments);
        return applicationModel();
    }
    // Starts the program with or without the permission and lets the first renders run;
    // without showHelp the help window was shown in an earlier run.
    static void startRendered(bool trusted, std::vector<std::string> arguments = {},
                              bool showHelp = false) {
        sim::setTrusted(trusted);
        if (!showHelp) sim::setDefault("helpShown", {platform::DefaultsObjectKind::boolean, true});
        startProgramInstance(arguments);
        nextTurn();
    }

    // Runs the main queue as the event loop does between the user's actions: what is due now,
    // such as the renders after a change.
    static void nextTurn() { sim::runFor(0.0); }

    static std::shared_ptr<Model> model() { return applicationModel(); }

    // The watcher counts dialogs fixed; the Model mirrors its total.
    static void fixDialogs(std::int64_t total) {
        Watcher::shared().fixedCount = total;
        Watcher::shared().onChange();
        nextTurn();
    }

    // The running instance's help windows: one once it has shown help, none before.
    static std::size_t helpWindowsOpen() { return sim::windows().size(); }

    // The one help window, opened from the menu if it is not there yet.
    static platform::Window::Impl& helpWindow() {
        if (sim::windows().empty()) {
            EXPECT_TRUE(sim::chooseMenuItem("Help\u2026"));
            nextTurn();
        }
        EXPECT_EQ(sim::windows().size(), 1u);
        return *sim::windows().front();
    }

    static std::string helpText() { return sim::windowText(helpWindow()); }

    static bool shows(const std::string& text) {
        return helpText().find(text) != std::string::npos;
    }
};

// An observer as the views are: each notification schedules a re-read on the next main-queue
// turn, which records what it then finds.
template <typename Value>
class Reread {
  public:
    Reread(const std::shared_ptr<Model>& model, Value (Model::*getter)() const)
        : subscription_(model->objectWillChange().subscribe(
              [this, weak = std::weak_ptr<Model>(model), getter] {
                  ++notifications;
                  platform::mainQueueAsync([this, weak, getter] {
                      if (auto model = weak.lock()) seen.push_back((*model.*getter)());
                  });
              })) {}

    int notifications = 0;
    std::vector<Value> seen;

  private:
    Publisher::Subscription subscription_;
};

}  // namespace tarvello
