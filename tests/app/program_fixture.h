#pragma once

// Runs program instances on a fresh simulated desktop and watches the Model of the running one.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main/entry.h"
#include "app/model.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/ui_control.h"
#include "platform/sim/world.h"
#include "main/sim/program_instance.h"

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
    // Runs the main queue as the event loop does between the user's actions.
    static void settle() { sim::runFor(0.0); }
    // The running instance's help windows: one once it has shown help, none before.
    static std::size_t helpWindowsOpen() { return sim::windows().size(); }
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
