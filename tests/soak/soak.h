#pragma once

// A randomized soak of the whole program on the simulated desktop: thousands of events from one
// seed (applications launching and quitting, windows, panels and sheets opening and closing,
// dialogs scrolling back, the user's switches, the permission coming and going with the
// relaunches it brings), with the program's invariants checked after every one of them. The same
// seed gives the same run.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/sim/journal.h"

namespace tarvello::soak {

struct Options {
    std::uint64_t seed = 1;
    int events = 2000;
    // Where a run with a violation is written as a scenario that tarvello-sim replays; "" for
    // nowhere.
    std::string scenario;
    // One more invariant on each write, for tests of the soak itself: a violation's words, or
    // "" for none.
    std::function<std::string(const sim::JournalEntry&)> extraCheck;
};

struct Report {
    std::uint64_t seed = 0;
    int events = 0;
    double virtualSeconds = 0.0;
    int instances = 0;
    std::int64_t fixedEvents = 0;
    std::size_t writes = 0;
    std::map<std::string, int> eventCounts;
    std::vector<std::string> violations;  // the first ones, word for word
    int violationCount = 0;
};

// Runs on a fresh simulated desktop and leaves it reset.
Report run(const Options& options);

// The report as lines for people.
std::string describe(const Report& report);

// Reads tarvello-soak's [SEED] [EVENTS] into `options`: "" when they are sound, else what is
// wrong with them (`options` may then be changed).
std::string parseOptions(const std::vector<std::string>& arguments, Options& options);

}  // namespace tarvello::soak
