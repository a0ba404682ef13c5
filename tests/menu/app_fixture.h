#pragma once

// Runs the whole program on the simulated desktop, for tests of the menu and the help window.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main/entry.h"
#include "app/model.h"
#include "platform/defaults.h"
#include "platform/sim/defaults_control.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/process_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/ui_control.h"
#include "platform/sim/workspace_control.h"
#include "platform/sim/world.h"
#include "main/sim/program_instance.h"
#include "watcher/watcher.h"

namespace tarvello {

class AppTest : public ::testing::Test {
  protected:
    sim::World world_;

    void TearDown() override {
        endProgramInstance();
    }

    // Starts the program; without showHelp the help window was shown in an earlier run.
    void start(bool trusted, std::vector<std::string> arguments = {}, bool showHelp = false) {
        sim::setTrusted(trusted);
        if (!showHelp) sim::setDefault("helpShown", {platform::DefaultsObjectKind::boolean, true});
        startProgramInstance(arguments);
        nextTurn();
    }

    // Lets the main queue run what is due now, such as the renders after a change.
    static void nextTurn() { sim::runFor(0.0); }

    static std::shared_ptr<Model> model() { return applicationModel(); }

    // The watcher counts dialogs fixed; the Model mirrors its total.
    static void fixDialogs(std::int64_t total) {
        Watcher::shared().fixedCount = total;
        Watcher::shared().onChange();
        nextTurn();
    }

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

}  // namespace tarvello
