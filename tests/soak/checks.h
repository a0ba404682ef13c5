#pragma once

// The invariants the soak holds the running program to, judged against the soak's own record of
// the desktop and of the user's choices: after every task of the scheduler, after every event
// (allowing for what the program only learns at its next resync) and after a quiet spell, when
// nothing may lag any more.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "desktop.h"
#include "platform/sim/accessibility_control.h"

namespace tarvello::soak {

struct UserChoices {
    bool switchedOn = true;
    bool permissionGranted = true;  // in the system's settings
};

class Checks {
  public:
    Checks(const Desktop& desktop, const UserChoices& user,
           std::function<std::string(const sim::JournalEntry&)> extraCheck = nullptr);

    // Names the event in the messages of the violations found after it.
    void setContext(std::string context) { context_ = std::move(context); }

    // Takes each entry of the journal as it is written: the writes, and each task's end.
    void take(const sim::JournalEntry& entry);
    void afterEvent();
    // Whether the fix count has caught up with the writes; it may lag while checks run.
    bool countCaughtUp();
    void whenQuiet();
    // After the last instance has ended.
    void atEnd();

    const std::vector<std::string>& violations() const { return violations_; }
    int violationCount() const { return violationCount_; }
    // Events with a write that took, over all instances.
    std::int64_t fixedEvents() const {
        return fixedBefore_ + static_cast<std::int64_t>(series_.size());
    }
    std::size_t writes() const { return writes_; }
    int instances() const { return instances_; }

  private:
    void afterTask();
    void fail(const std::string& what);
    bool running() const;
    void followInstance();
    void attributeWrites();
    void checkHandles();
    void checkSwitch();
    void checkObservers(bool lagging);
    void checkFailures(bool lagging);
    void checkEveryEligibleObserved();
    void checkLoginItem();
    void checkPermission();
    bool recentlyQuit(platform::Pid pid, bool lagging, bool notificationCounts);
    static bool relaunchedLately(const SoakApp& app, bool lagging);

    const Desktop& desktop_;
    const UserChoices& user_;
    std::function<std::string(const sim::JournalEntry&)> extraCheck_;
    sim::LiveHandles base_;
    std::string context_ = "start";
    std::vector<std::string> violations_;
    int violationCount_ = 0;
    int instance_ = 0;
    int instances_ = 0;
    // The permission was withdrawn while this instance ran: the system refused its requests,
    // registrations included, meanwhile.
    bool refusedBySystem_ = false;
    // The events of this instance with a write that took: the task that queued their checks,
    // and the application.
    std::set<std::pair<std::uint64_t, platform::Pid>> series_;
    std::int64_t fixedBefore_ = 0;
    std::size_t writes_ = 0;
    std::vector<sim::JournalEntry> writesOfTask_;
};

}  // namespace tarvello::soak
