#pragma once

// What the tests of the accessibility layer and of the dialog fix share: a fresh simulated
// desktop around each test, a check that no handle outlives it, and loading from JSON text.

#include <gtest/gtest.h>

#include <string>

#include "platform/sim/accessibility_control.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

class AccessibilityTest : public ::testing::Test {
  protected:
    sim::World world_;

    void TearDown() override {
        EXPECT_EQ(liveHandles().elements, 0);
        EXPECT_EQ(liveHandles().observers, 0);
        EXPECT_EQ(liveHandles().runLoopSources, 0);
    }

    // Loads an application that must load; its application element.
    static NodePtr load(platform::Pid pid, const nlohmann::json& application) {
        LoadResult result = loadApplication(pid, application);
        EXPECT_TRUE(result) << result.error;
        return result.element;
    }
};

}  // namespace tarvello::sim
