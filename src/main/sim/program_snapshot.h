#pragma once

// The few facts about the running program that only the program knows, for the tool that
// tells a run: everything else it reads from the journal.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/accessibility.h"

namespace tarvello {

struct ProgramSnapshot {
    // The Model's state; `status` as the status is named: "working", "permissionNeeded",
    // "switchedOff".
    bool trusted = false;
    bool enabled = false;
    bool launchAtLogin = false;
    std::int64_t fixedCount = 0;
    std::string status;
    // The watcher's registration failures in a row, by pid.
    std::map<platform::Pid, std::int64_t> failures;
};

// Read without changing anything the program does; nullopt before the instance's application
// is set up and once its objects have ended with its process.
std::optional<ProgramSnapshot> programSnapshot();

}  // namespace tarvello
