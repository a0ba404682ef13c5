#pragma once

// What the five checks of one event found when they wrote nothing, told once after the last of
// them: the question a user brings is why a dialog was left as it was, and a line per check
// would bury the answer.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/journal.h"

namespace tarvello::simtool {

class CheckFindings {
  public:
    // Takes an entry a check made, and the scheduler's word that an event's checks have all
    // left their queue; anything else is left alone.
    void take(const sim::JournalEntry& entry);

    struct Told {
        platform::Pid pid = 0;
        double since = 0.0;     // when the first check ran
        std::string findings;   // "save has no browser (5 checks)"
        int notifications = 0;  // that brought these checks, more than one for one dialog told
    };
    // The events whose checks have all run and wrote nothing, each with what its checks found;
    // forgotten once told. Events of one application whose checks began at the same moment (a
    // dialog announced more than once) are told as one, once the last of them is done.
    std::vector<Told> finished();

  private:
    struct Event {
        std::string queue;
        double since = 0.0;
        bool wrote = false;
        bool notified = false;
        int notifications = 0;                           // of the events told together
        bool metDialog = false;                          // a candidate's search ended, told or not
        std::vector<std::pair<std::string, int>> found;  // in the order first found
        std::vector<platform::AXError> refusals;
    };
    void found(Event& event, const sim::FixTraceEntry& step) const;
    static void merge(Event& into, const Event& event);
    static std::string findings(const Event& event);

    // By the task that scheduled the checks, then the application they looked at.
    std::map<std::pair<std::uint64_t, platform::Pid>, Event> events_;
    // By application and the moment their checks began: how many events are still open, and
    // what the done ones found together.
    std::map<std::pair<platform::Pid, double>, int> open_;
    std::map<std::pair<platform::Pid, double>, Event> together_;
    // Origins with no task left on a queue of that label, since the last call of finished().
    std::set<std::pair<std::uint64_t, std::string>> done_;
    // The bars Tarvello has scrolled: one of them at the edge is its own doing, not news.
    std::set<std::pair<platform::Pid, std::string>> scrolled_;
};

// The steps of the dialog fix the timeline tells: the ones that end a candidate without a
// write, and the notified element's.
bool toldStep(platform::FixStep step);

}  // namespace tarvello::simtool
