#pragma once

// An application's whole life on the simulated desktop, both halves at once: what the
// workspace lists and announces, and what the application answers through accessibility. A
// run of a scenario, the soak and the tests launch and quit applications through these two
// calls, so the halves are paired in one order everywhere: a launched application answers
// before the workspace announces it, and a quitting one stops answering before it is gone
// from the workspace, as a process that ends does.

#include <map>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/accessibility.h"
#include "platform/sim/accessibility_control.h"
#include "platform/workspace.h"

namespace tarvello::sim {

// What registering a notification gives: the codes of `first`, one per call, then `then`.
struct RegistrationResults {
    std::vector<platform::AXError> first;
    platform::AXError then = platform::kAXErrorSuccess;
};

// One application, as a launch brings it up.
struct DesktopApplication {
    platform::RunningApplication record;
    // Its element tree, read already or in the JSON form of tests/data/README.md.
    std::variant<ApplicationTree, nlohmann::json> accessibility = nlohmann::json::object();
    Pace pace;
    platform::AXError observerCreate = platform::kAXErrorSuccess;
    // By notification name; one not named registers at every call.
    std::map<std::string, RegistrationResults> notifications;
    // Seconds from the launch to its announcement, once the application has finished launching.
    double announcedAfter = 0.0;
};

// Running already as the program starts (listed, not announced), or launched meanwhile.
enum class Arrival { running, launched };
// The application element, or the tree's fault; then nothing of the application is set up.
LoadResult startApplication(const DesktopApplication& application,
                            Arrival arrival = Arrival::launched);

// With a termination notification, or without a word, as a crashed process disappears.
enum class Departure { quits, vanishes };
void stopApplication(platform::Pid pid, Departure departure);

}  // namespace tarvello::sim
