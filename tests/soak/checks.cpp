#include "checks.h"

#include "app/model.h"
#include "main/entry.h"
#include "platform/login_item.h"
#include "platform/sim/process_control.h"
#include "platform/sim/scheduler.h"
#include "watcher/watcher.h"

namespace tarvello::soak {

using platform::Pid;

namespace {

// Violations kept word for word; the rest are only counted.
constexpr std::size_t kViolationsKept = 20;
// How long an application that quit may stay observed or counted: the termination
// notification, and the next resync three seconds on, can wait behind registrations with
// unresponsive applications on the main queue.
constexpr double kNotificationLag = 2.5;
constexpr double kResyncLag = 6.0;

std::string pidText(Pid pid) {
    return "pid " + std::to_string(pid);
}

// A registration is tried with an application that has a bundle and an observer, and a
// regular policy unless the user brought it to the front.
bool mayBeTried(const SoakApp& app) {
    return app.bundleIsApp && !app.observerFails &&
           (app.record.activationPolicy == 0 || app.activated);
}

bool mayBeObserved(const SoakApp& app) {
    return mayBeTried(app) && app.everRegisters;
}

}  // namespace

Checks::Checks(const Desktop& desktop, const UserChoices& user,
               std::function<std::string(const sim::JournalEntry&)> extraCheck)
    : desktop_(desktop),
      user_(user),
      extraCheck_(std::move(extraCheck)),
      base_(sim::liveHandles()) {}

void Checks::fail(const std::string& what) {
    ++violationCount_;
    if (violations_.size() < kViolationsKept) {
        violations_.push_back("at " + std::to_string(sim::now()) + " s after " + context_ + ": " +
                              what);
    }
}

bool Checks::running() const {
    return sim::instanceRunning() && applicationModel() != nullptr;
}

// A new instance starts its count from nothing.
void Checks::followInstance() {
    if (sim::currentInstance() == instance_ || !running()) return;
    instance_ = sim::currentInstance();
    ++instances_;
    refusedBySystem_ = false;
    fixedBefore_ += static_cast<std::int64_t>(series_.size());
    series_.clear();
}

void Checks::take(const sim::JournalEntry& entry) {
    if (std::holds_alternative<sim::Write>(entry.what)) writesOfTask_.push_back(entry);
    if (std::holds_alternative<sim::TaskEnded>(entry.what)) afterTask();
}

void Checks::afterTask() {
    followInstance();
    attributeWrites();
    checkHandles();
}

// Each write belongs to the event whose checks the task that queued the writing check made.
void Checks::attributeWrites() {
    const std::vector<sim::JournalEntry> written = std::move(writesOfTask_);
    writesOfTask_.clear();
    for (const sim::JournalEntry& entry : written) {
        const auto& write = std::get<sim::Write>(entry.what);
        ++writes_;
        if (write.attribute != "AXValue" || write.value != 1.0) {
            fail("wrote " + std::to_string(write.value) + " to " + write.attribute);
        }
        if (!user_.switchedOn) fail("wrote " + write.element + " while switched off");
        if (write.result == platform::kAXErrorSuccess) series_.insert({entry.origin, write.pid});
        if (extraCheck_) {
            if (const std::string what = extraCheck_(entry); !what.empty()) fail(what);
        }
    }
}

// Between tasks only checks still to come hold an element (the one their notification named),
// and none is released more often than it was taken; each observed application holds one
// observer and one run-loop source, which is on the main run loop; after the last instance
// nothing is left.
void Checks::checkHandles() {
    const sim::LiveHandles live = sim::liveHandles();
    const long observed = running() ? static_cast<long>(Watcher::shared().observers.size()) : 0;
    const long elements = live.elements - base_.elements;
    if (elements < 0 || live.observers - base_.observers != observed ||
        live.runLoopSources - base_.runLoopSources != observed ||
        sim::sourcesOnMainRunLoop() != observed) {
        fail("handles: " + std::to_string(live.elements - base_.elements) + " elements, " +
             std::to_string(live.observers - base_.observers) + " observers, " +
             std::to_string(live.runLoopSources - base_.runLoopSources) + " sources (" +
             std::to_string(sim::sourcesOnMainRunLoop()) + " on the main run loop) for " +
             std::to_string(observed) + " observed applications");
        base_ = live;
    }
}

void Checks::checkSwitch() {
    if (applicationModel()->enabled() != user_.switchedOn ||
        Watcher::shared().enabled.load() != user_.switchedOn) {
        fail("the switch is not where the user put it");
    }
}

// Whether the application quit recently enough to be still known; lagging is false when
// nothing may lag any more.
bool Checks::recentlyQuit(Pid pid, bool lagging, bool notificationCounts) {
    const auto quit = desktop_.quitOf(pid);
    if (!quit || !lagging) return false;
    const double lag = quit->notified && notificationCounts ? kNotificationLag : kResyncLag;
    return sim::now() - quit->at <= lag;
}

// The observer of a vanished application on the pid of a new one goes once the program hears
// of the launch.
bool Checks::relaunchedLately(const SoakApp& app, bool lagging) {
    return app.reusedPid && lagging && sim::now() - app.launchedAt <= kNotificationLag;
}

// A termination notification ends the observation; only the resync drops a failure count.
void Checks::checkObservers(bool lagging) {
    for (const auto& [pid, observer] : Watcher::shared().observers) {
        const auto app = desktop_.running().find(pid);
        if (app == desktop_.running().end()) {
            if (!recentlyQuit(pid, lagging, true)) fail("observes " + pidText(pid) + ", gone");
        } else if (!mayBeObserved(app->second) && !relaunchedLately(app->second, lagging)) {
            fail("observes " + pidText(pid) + ", which is not eligible");
        }
    }
}

// A failure count needs a registration that failed, so an eligible application that refused;
// the registration that takes clears it.
void Checks::checkFailures(bool lagging) {
    const Watcher& watcher = Watcher::shared();
    for (const auto& [pid, count] : watcher.failures) {
        if (watcher.observers.contains(pid)) fail("counts failures of observed " + pidText(pid));
        const auto app = desktop_.running().find(pid);
        if (app == desktop_.running().end()) {
            if (!recentlyQuit(pid, lagging, false)) {
                fail("counts failures of " + pidText(pid) + ", gone");
            }
        } else if (!app->second.reusedPid && (!mayBeTried(app->second) ||
                                              (app->second.alwaysRegisters && !refusedBySystem_))) {
            fail("counts failures of " + pidText(pid) + ", which never refused");
        }
    }
}

void Checks::afterEvent() {
    followInstance();
    if (!running()) return;
    refusedBySystem_ = refusedBySystem_ || !user_.permissionGranted;
    checkSwitch();
    const Watcher& watcher = Watcher::shared();
    if (applicationModel()->fixedCount() != watcher.fixedCount) {
        fail("the Model shows " + std::to_string(applicationModel()->fixedCount()) +
             " fixes, the watcher counted " + std::to_string(watcher.fixedCount));
    }
    if (watcher.fixedCount > static_cast<std::int64_t>(series_.size())) {
        fail(std::to_string(watcher.fixedCount) + " fixes counted for " +
             std::to_string(series_.size()) + " events with a write");
    }
    checkObservers(true);
    checkFailures(true);
}

bool Checks::countCaughtUp() {
    return !running() || Watcher::shared().fixedCount == static_cast<std::int64_t>(series_.size());
}

// A started watcher observes every running application that never gave it a reason not to.
void Checks::checkEveryEligibleObserved() {
    const Watcher& watcher = Watcher::shared();
    if (!watcher.started || refusedBySystem_) return;
    for (const auto& [pid, app] : desktop_.running()) {
        // A reused pid may carry the vanished application's failure count past the limit.
        const bool certain = mayBeObserved(app) && app.alwaysRegisters && !app.unresponsive &&
                             app.record.activationPolicy == 0 && !app.reusedPid;
        if (certain && !watcher.observers.contains(pid)) fail("does not observe " + pidText(pid));
    }
}

void Checks::checkLoginItem() {
    const bool registered = platform::loginItemStatus() == platform::kLoginItemEnabled;
    if (applicationModel()->launchAtLogin() != registered) {
        fail("the login item shows " + std::to_string(applicationModel()->launchAtLogin()) +
             ", the system says " + std::to_string(registered));
    }
}

// A withdrawal shows at the next poll; a grant restarts the program, which then has it.
void Checks::checkPermission() {
    if (applicationModel()->trusted() != user_.permissionGranted) {
        fail("the Model's permission is not the system's");
    }
}

void Checks::whenQuiet() {
    afterEvent();
    if (!running()) return;
    if (!countCaughtUp()) {
        fail(std::to_string(Watcher::shared().fixedCount) + " fixes counted for " +
             std::to_string(series_.size()) + " events with a write");
    }
    checkObservers(false);
    checkFailures(false);
    checkEveryEligibleObserved();
    checkLoginItem();
    checkPermission();
}

void Checks::atEnd() {
    if (sim::liveHandles().total() != base_.total()) fail("handles left after the last instance");
}

}  // namespace tarvello::soak
