#pragma once

// Work the user waits on, during which the system must not nap the process
// (NSProcessInfo beginActivityWithOptions:reason: / endActivity:). An agent without a visible
// window is napped when idle, and a napped process's timers fire late.

#include <memory>
#include <string>

namespace tarvello::platform {

// Begins an activity with the options NSActivityUserInitiatedAllowingIdleSystemSleep and the
// reason given; destroying the object ends it, on whatever thread that happens. Never copied:
// a copy would end the activity a second time.
class Activity {
  public:
    explicit Activity(const std::string& reason);
    ~Activity();
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tarvello::platform
