// Simulated accessibility observers, their run-loop sources and the notifications they get.

#include <algorithm>

#include "platform/accessibility.h"
#include "platform/dispatch.h"
#include "platform/sim/accessibility_state.h"
#include "platform/sim/scheduler.h"

namespace tarvello::sim {

using platform::AXError;
using platform::Pid;

namespace {

// The sources of observers made for pid, in the order they were added.
const std::vector<std::shared_ptr<ObserverState>>& sourcesOf(Pid pid) {
    // The function returns a reference, so a pid without sources needs a lasting empty list to
    // refer to. Looking up with find also keeps a mere question from adding an entry. Do not hold
    // the result across mainRunLoopRemoveSource, which may erase the list it refers to.
    static const std::vector<std::shared_ptr<ObserverState>> none;
    const auto& sources = accessibility().mainRunLoop;
    const auto found = sources.find(pid);
    return found == sources.end() ? none : found->second;
}

bool onMainRunLoop(const std::shared_ptr<ObserverState>& state) {
    const auto& sources = sourcesOf(state->pid);
    return std::find(sources.begin(), sources.end(), state) != sources.end();
}

// The pid alone is not enough, since it can be reused: an observer made for pid 500 while process
// 3 had it hears nothing from process 4 under the same pid.
bool sameProcess(const ObserverState& state, Pid pid) {
    const Application* app = findApplication(pid);
    return state.pid == pid && app && app->process == state.process;
}

// Needs all four: a handle not yet released, the same process, the notification registered and a
// source on the main run loop. It changes nothing, so deliver can ask once when queuing and again
// when the block runs.
bool listening(const std::shared_ptr<ObserverState>& state, Pid pid,
               const std::string& notification) {
    return state->handle && sameProcess(*state, pid) && state->notifications.count(notification) &&
           onMainRunLoop(state);
}

// A freshly launched application turns registrations away for a while.
bool refusing(Pid pid) {
    const Application* app = findApplication(pid);
    // refuseUntil counts from the start of the application: started at 10.0 with 2.0, it refuses
    // at 11.9 and accepts at 12.0.
    return app && now() < app->startedAt + app->pace.refuseUntil;
}

// The configured answer to the next registration of the notification, else success.
AXError nextRegistrationResult(Pid pid, const std::string& notification) {
    auto& configured = accessibility().notificationResults;
    auto found = configured.find({pid, notification});
    if (found == configured.end()) return platform::kAXErrorSuccess;
    NotificationResults& results = found->second;
    // Each call uses up one entry: with first = {A, B} and then = C the answers are A, B, C, C and
    // so on. Call it only for a registration that has passed the other checks, or an entry is
    // lost.
    if (results.used < results.first.size()) return results.first[results.used++];
    return results.then;
}

}  // namespace

void deliver(Pid pid, const NodePtr& element, const std::string& notification) {
    for (const auto& state : sourcesOf(pid)) {
        if (!listening(state, pid, notification)) continue;
        // The block holds the state and the element by shared pointer, so both last until it runs.
        // Queuing also means that a callback that adds or removes sources cannot change the list
        // under this loop.
        platform::mainQueueAsync([state, element, notification, pid] {
            // Removing the source or releasing the observer meanwhile stops the callback.
            if (!listening(state, pid, notification)) return;
            // A reference of its own keeps the handle alive through the callback, even if the
            // callback lets go of the last other one.
            const platform::Observer observer = platform::Observer::retain(state->handle);
            const platform::Element notified = elementFor(element);
            // listening has just found the notification, so operator[] reads its context and adds
            // no entry.
            state->callback(observer, notified, notification, state->notifications[notification]);
        });
    }
}

void announce(Pid pid, const NodePtr& element, const Notifications& notifications,
              const std::vector<std::string>& usual) {
    // An empty list is not the same as none: given one, nothing is announced, and `usual` applies
    // only when the optional has no value.
    for (const std::string& notification : notifications.value_or(usual)) {
        deliver(pid, element, notification);
    }
}

void setObserverCreateResult(Pid pid, AXError code) {
    // Stays in force for every later observerCreate of this pid, as reading it does not use it up.
    accessibility().observerCreateResults[pid] = code;
}

void setNotificationResults(Pid pid, const std::string& notification, std::vector<AXError> first,
                            AXError then) {
    // Replaces any earlier setting for the pair and starts again at the first entry, with used at
    // 0.
    accessibility().notificationResults[{pid, notification}] = {std::move(first), 0, then};
}

// An observer counts once, however many source handles it has, because mainRunLoopAddSource lists
// a state only once.
int listeners(Pid pid, const std::string& notification) {
    const auto& sources = sourcesOf(pid);
    return static_cast<int>(std::count_if(sources.begin(), sources.end(), [&](const auto& state) {
        return listening(state, pid, notification);
    }));
}

int sourcesOnMainRunLoop() {
    return static_cast<int>(accessibility().sourcesOnMainRunLoop);
}

}  // namespace tarvello::sim

namespace tarvello::platform {

using sim::accessibility;

OpaqueObserver* ObserverTraits::retain(OpaqueObserver* observer) {
    return sim::retainHandle(observer, &sim::LiveHandles::observers);
}
void ObserverTraits::release(OpaqueObserver* observer) {
    sim::releaseHandle(observer, &sim::LiveHandles::observers);
}

OpaqueRunLoopSource* RunLoopSourceTraits::retain(OpaqueRunLoopSource* source) {
    return sim::retainHandle(source, &sim::LiveHandles::runLoopSources);
}
void RunLoopSourceTraits::release(OpaqueRunLoopSource* source) {
    sim::releaseHandle(source, &sim::LiveHandles::runLoopSources);
}

AXError observerCreate(Pid pid, ObserverCallback callback, Observer* out) {
    auto configured = accessibility().observerCreateResults.find(pid);
    AXError result = configured == accessibility().observerCreateResults.end() ? kAXErrorSuccess
                                                                               : configured->second;
    // Bad arguments win over a configured result, and the test has to come before out is written
    // through below.
    if (!callback || !out) result = kAXErrorIllegalArgument;
    if (result == kAXErrorSuccess) {
        auto state = std::make_shared<sim::ObserverState>();
        state->pid = pid;
        const sim::Application* app = sim::findApplication(pid);
        // Without an application under the pid the observer is still made, with process 0.
        state->process = app ? app->process : 0;
        state->callback = callback;
        // The state points back to the handle without counting as a reference; ~OpaqueObserver
        // sets the pointer to null, and listening then says no. The handle's first reference goes
        // to the caller through out.
        state->handle =
            sim::countNewHandle(new OpaqueObserver{state}, &sim::LiveHandles::observers);
        *out->out() = state->handle;
    }
    sim::addToJournal(sim::Request{"observerCreate", pid, "", "", result});
    return result;
}

AXError observerAddNotification(const Observer& observer, const Element& element,
                                const std::string& notification, void* context) {
    OpaqueObserver* handle = observer.get();
    sim::Node* target = nullptr;
    // A null observer is turned down before message is called, so the request never goes to the
    // application. From here on a success also means that handle is not null.
    AXError result = handle ? sim::message(element, &target) : kAXErrorIllegalArgument;
    if (result == kAXErrorSuccess && sim::refusing(handle->state->pid)) {
        result = kAXErrorCannotComplete;
    } else if (result == kAXErrorSuccess) {
        // A notification already in the map is answered without using up a configured result, as
        // is one refused above.
        result = handle->state->notifications.count(notification)
                     ? kAXErrorNotificationAlreadyRegistered
                     : sim::nextRegistrationResult(handle->state->pid, notification);
    }
    // "Already registered" means the notification is there, whoever put it there.
    if (result == kAXErrorSuccess || result == kAXErrorNotificationAlreadyRegistered) {
        // try_emplace leaves an existing entry alone, so registering again with another context
        // keeps the first. A configured "already registered" adds the entry if it is new, and
        // deliver then reaches this observer.
        handle->state->notifications.try_emplace(notification, context);
    }
    sim::record("observerAddNotification", element, notification, result);
    return result;
}

RunLoopSource observerGetRunLoopSource(const Observer& observer) {
    if (!observer) return {};
    // Each call makes a new source handle with one reference, which adopt takes over. It shares
    // the observer's state but does not hold the observer's handle, so keeping a source does not
    // keep callbacks coming.
    return RunLoopSource::adopt(sim::countNewHandle(new OpaqueRunLoopSource{observer.get()->state},
                                                    &sim::LiveHandles::runLoopSources));
}

void mainRunLoopAddSource(const RunLoopSource& source) {
    // Sources are compared by their observer's state, so a second source of the same observer is
    // ignored as well. This keeps the count equal to the number of listed states.
    if (!source || sim::onMainRunLoop(source.get()->state)) return;
    const auto& state = source.get()->state;
    accessibility().mainRunLoop[state->pid].push_back(state);
    ++accessibility().sourcesOnMainRunLoop;
}

void mainRunLoopRemoveSource(const RunLoopSource& source) {
    if (!source) return;
    auto& sources = accessibility().mainRunLoop;
    const auto found = sources.find(source.get()->state->pid);
    if (found == sources.end()) return;
    // std::erase returns how many it removed, so the count stays right when this source was not on
    // the loop.
    accessibility().sourcesOnMainRunLoop -= std::erase(found->second, source.get()->state);
    // An emptied list is dropped last, since erasing it makes found invalid.
    if (found->second.empty()) sources.erase(found);
}

}  // namespace tarvello::platform
