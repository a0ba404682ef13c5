#include "watcher/watcher.h"

#include <optional>
#include <set>
#include <string>

#include "platform/process.h"
#include "watcher/fix_dialogs.h"

namespace tarvello {

using platform::AXError;
using platform::Pid;
using platform::RunningApplication;
using platform::WorkspaceNotification;

namespace {

// Also the pace at which an application that refused registration is tried again.
constexpr double kResyncInterval = 3.0;

// Never destroyed: at exit, a destructor would take the timer and observers down while the
// application quits, and on axQueue when a running check held the last reference.
std::shared_ptr<Watcher>& sharedInstance() {
    static auto* instance = new std::shared_ptr<Watcher>;
    return *instance;
}

std::optional<bool>& debugFlag() {
    static std::optional<bool> flag;
    return flag;
}

// The extension of the path's last component, as NSURL's pathExtension gives it.
std::string pathExtension(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    // "/Applications/Example.app/" loses its last slash, leaves "Example.app" and yields "app"; a
    // name such as ".app" has no extension.
    const std::string name = path.substr(path.rfind('/') + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

// A notification that is already registered is in place, which is all the caller needs.
bool accepted(AXError error) {
    return error == platform::kAXErrorSuccess ||
           error == platform::kAXErrorNotificationAlreadyRegistered;
}

// Both notifications are always asked for; one of them taking is enough.
bool registerNotifications(const platform::Observer& observer, const platform::Element& app) {
    const bool window =
        accepted(platform::observerAddNotification(observer, app, "AXWindowCreated", nullptr));
    const bool sheet =
        accepted(platform::observerAddNotification(observer, app, "AXSheetCreated", nullptr));
    return window || sheet;
}

void printAttach(const RunningApplication& application, bool ok) {
    platform::writeStandardOutput("attach " + application.localizedName.value_or("?") + " (" +
                                  std::to_string(application.processIdentifier) +
                                  "): " + (ok ? "true" : "false") + "\n");
    platform::flushStandardOutput();
}

// A new window and a new sheet are handled alike; the callback returns at once. The checks look
// at the new element first, unless its pid cannot be read: then it is not known to belong to
// the application they fix.
void observerCallback(const platform::Observer&, const platform::Element& element,
                      const std::string&, void*) {
    Pid pid = 0;
    platform::Element notified = element;
    if (platform::uiElementGetPid(element, &pid) != platform::kAXErrorSuccess) {
        // With both cleared, the checks take the path without a notified element in runCheck.
        pid = 0;
        notified = {};
    }
    platform::mainQueueAsync(
        [pid, notified = std::move(notified)] { Watcher::shared().scheduleChecks(pid, notified); });
}

// Only launch dates tell two processes on one pid apart; where the workspace lacks either, the
// observer is taken to be the application's own, since dropping a live one loses its dialogs.
bool heldForAnotherProcess(const std::map<Pid, AppObserver>& observers,
                           const RunningApplication& application) {
    const auto held = observers.find(application.processIdentifier);
    return held != observers.end() && held->second.launchDate && application.launchDate &&
           *held->second.launchDate != *application.launchDate;
}

// Erasing an entry of observers also destroys its MainRunLoopSource, which takes the source off
// the main run loop.
template <typename Value>
void keepOnly(std::map<Pid, Value>& map, const std::set<Pid>& pids) {
    std::erase_if(map, [&pids](const auto& entry) { return !pids.contains(entry.first); });
}

}  // namespace

bool debugOutput() {
    auto& flag = debugFlag();
    if (!flag) {
        flag = platform::hasProcessArgument("--debug");
        platform::atProcessEnd([] { debugFlag().reset(); });
    }
    return *flag;
}

// The source is on the main run loop for as long as this object holds it. An empty source is
// skipped here and in the destructor alike.
MainRunLoopSource::MainRunLoopSource(platform::RunLoopSource source) : source_(std::move(source)) {
    if (source_) platform::mainRunLoopAddSource(source_);
}

MainRunLoopSource::~MainRunLoopSource() {
    if (source_) platform::mainRunLoopRemoveSource(source_);
}

Watcher& Watcher::shared() {
    auto& instance = sharedInstance();
    if (!instance) {
        instance = std::shared_ptr<Watcher>(new Watcher());
        platform::atProcessEnd([] { sharedInstance().reset(); });
    }
    return *instance;
}

Watcher::~Watcher() {
    if (resyncTimer) resyncTimer->invalidate();
}

void Watcher::start() {
    platform::expectMainQueue();
    if (started) return;
    started = true;
    platform::setMessagingTimeout(platform::createSystemWide(), platform::kMessagingTimeout);
    observeWorkspace();
    syncApps();
    resyncTimer = platform::RepeatingTimer::schedule(kResyncInterval, [weak = weak_from_this()] {
        if (const auto watcher = weak.lock()) watcher->syncApps();
    });
}

void Watcher::observeWorkspace() {
    const std::weak_ptr<Watcher> weak = weak_from_this();
    const auto observe = [this, &weak](WorkspaceNotification name, auto action) {
        workspaceObservers.push_back(platform::addWorkspaceObserver(
            name, [weak, action](const std::optional<RunningApplication>& application) {
                const auto watcher = weak.lock();
                if (watcher && application) action(*watcher, *application);
            }));
    };
    // The launch may come after a resync or an activation has attached the process already;
    // an observer held for another process on its pid, one that quit without a termination
    // notification, hears nothing from this one and makes way for it.
    observe(WorkspaceNotification::didLaunchApplication,
            [](Watcher& watcher, const RunningApplication& app) {
                if (heldForAnotherProcess(watcher.observers, app)) {
                    watcher.detach(app.processIdentifier);
                }
                watcher.attach(app, false);
            });
    observe(WorkspaceNotification::didTerminateApplication,
            [](Watcher& watcher, const RunningApplication& app) {
                watcher.detach(app.processIdentifier);
            });
    observe(WorkspaceNotification::didActivateApplication,
            [](Watcher& watcher, const RunningApplication& app) { watcher.attach(app, true); });
}

// The process, duplicate and bundle tests hold even when forced; only the policy and the failure
// limit are waived. The duplicate test makes repeated attach calls for a held pid harmless.
bool Watcher::eligible(const RunningApplication& application, bool force) const {
    const Pid pid = application.processIdentifier;
    if (pid < 1 || pid == platform::currentPid()) return false;
    if (observers.contains(pid)) return false;
    if (!application.bundleURLPath || pathExtension(*application.bundleURLPath) != "app") {
        return false;
    }
    if (force) return true;
    const auto failed = failures.find(pid);
    // Counts 0 to 3 still pass, so unforced attempts stop after the fourth failed registration.
    return application.activationPolicy == 0 && (failed == failures.end() || failed->second <= 3);
}

void Watcher::attach(const RunningApplication& application, bool force) {
    platform::expectMainQueue();
    if (!eligible(application, force)) return;
    const Pid pid = application.processIdentifier;
    platform::Observer observer;
    if (platform::observerCreate(pid, observerCallback, &observer) != platform::kAXErrorSuccess ||
        !observer) {
        return;
    }
    const platform::Element app = platform::createApplication(pid);
    platform::setMessagingTimeout(app, platform::kMessagingTimeout);
    const bool ok = registerNotifications(observer, app);
    if (debugOutput()) printAttach(application, ok);
    if (!ok) {
        ++failures[pid];
        return;
    }
    failures.erase(pid);
    scheduleChecks(pid);
    MainRunLoopSource source(platform::observerGetRunLoopSource(observer));
    observers.emplace(pid,
                      AppObserver{std::move(observer), std::move(source), application.launchDate});
}

// Does nothing for a pid that is not held. A failure count stays until a sweep finds the process
// gone.
void Watcher::detach(Pid pid) {
    platform::expectMainQueue();
    observers.erase(pid);
}

void Watcher::syncApps() {
    platform::expectMainQueue();
    const auto running = platform::runningApplications();
    std::set<Pid> pids;
    for (const auto& application : running) {
        attach(application, false);
        pids.insert(application.processIdentifier);
    }
    // Drops what is left of processes that quit without a termination notification.
    keepOnly(observers, pids);
    keepOnly(failures, pids);
}

void Watcher::scheduleChecks(Pid pid, const platform::Element& notified) {
    platform::expectMainQueue();
    if (!enabled.load(std::memory_order_relaxed)) return;
    // One token for all the delays of one event: if two of its checks write, fixedCount still
    // rises by 1.
    const auto token = std::make_shared<FixToken>();
    for (const double delay : delays) {
        axQueue.asyncAfter(delay, [weak = weak_from_this(), pid, notified, token] {
            if (const auto watcher = weak.lock()) watcher->runCheck(pid, token, notified);
        });
    }
}

void Watcher::runCheck(Pid pid, const std::shared_ptr<FixToken>& token,
                       const platform::Element& notified) {
    // Tested again because the fix may have been switched off during the delay.
    if (!enabled.load(std::memory_order_relaxed)) return;
    if (!(notified ? fixDialogsStartingWith(pid, notified) : fixDialogs(pid))) return;
    // The token's flag is read and set on the main queue alone, so it needs no lock.
    platform::mainQueueAsync([weak = weak_from_this(), token] {
        if (const auto watcher = weak.lock()) watcher->countFix(token);
    });
}

void Watcher::countFix(const std::shared_ptr<FixToken>& token) {
    platform::expectMainQueue();
    if (token->counted) return;
    token->counted = true;
    ++fixedCount;
    // Called after the count has risen, so a listener reads the new value.
    if (onChange) onChange();
}

}  // namespace tarvello
