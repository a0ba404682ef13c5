#pragma once

// Follows the running applications, holds one accessibility observer per eligible one, and
// answers each new window or sheet with five delayed dialog checks on its own queue.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/accessibility.h"
#include "platform/activity.h"
#include "platform/dispatch.h"
#include "platform/workspace.h"

namespace tarvello {

// Shared by the five checks of one event, so that the event is counted at most once. While it
// lives, until its last check has run, the system does not nap the process, so the checks run
// when they are due; an idle watcher holds none and may be napped.
struct FixToken {
    bool counted = false;
    platform::Activity activity{"Scrolling a new Open or Save dialog to its current folder"};
};

// True when any command-line argument, the program path included, equals "--debug".
bool debugOutput();

// An observer's run-loop source, on the main run loop for as long as this object lives. It moves
// (the moved-from one holds nothing) but is never copied: a copy's end would take the live
// source off the run loop.
class MainRunLoopSource {
  public:
    explicit MainRunLoopSource(platform::RunLoopSource source);
    MainRunLoopSource(const MainRunLoopSource&) = delete;
    MainRunLoopSource& operator=(const MainRunLoopSource&) = delete;
    MainRunLoopSource(MainRunLoopSource&&) noexcept = default;
    MainRunLoopSource& operator=(MainRunLoopSource&&) = delete;
    ~MainRunLoopSource();

  private:
    platform::RunLoopSource source_;
};

// One observed application. The source comes after the observer, so it is taken off the run
// loop before the observer is released. The launch date is the observed process's, as the
// workspace gave it when the observer was made.
struct AppObserver {
    platform::Observer observer;
    MainRunLoopSource source;
    std::optional<double> launchDate;
};

class Watcher : public std::enable_shared_from_this<Watcher> {
  public:
    // The one watcher of the process, created on first use; creating it starts nothing.
    static Watcher& shared();

    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;
    ~Watcher();

    std::atomic<bool> enabled{true};
    std::int64_t fixedCount = 0;
    std::function<void()> onChange;
    std::map<platform::Pid, AppObserver> observers;
    bool started = false;
    platform::SerialQueue axQueue{"Tarvello.ax", platform::QualityOfService::userInitiated};
    const std::vector<double> delays{0.05, 0.2, 0.45, 0.8, 1.3};
    std::map<platform::Pid, std::int64_t> failures;
    // Registrations that live as long as the watcher: in a process, until it ends.
    std::vector<platform::WorkspaceObserver> workspaceObservers;
    std::shared_ptr<platform::RepeatingTimer> resyncTimer;

    void start();
    void attach(const platform::RunningApplication& application, bool force);
    void detach(platform::Pid pid);
    void syncApps();
    // Without an element (the checks of an attach) every check reads all windows; with the
    // element a notification named, each check fixes what that element is or holds first.
    void scheduleChecks(platform::Pid pid, const platform::Element& notified = {});
    void runCheck(platform::Pid pid, const std::shared_ptr<FixToken>& token,
                  const platform::Element& notified = {});
    void countFix(const std::shared_ptr<FixToken>& token);

  private:
    Watcher() = default;
    bool eligible(const platform::RunningApplication& application, bool force) const;
    void observeWorkspace();
};

}  // namespace tarvello
