#pragma once

// State of the simulated accessibility layer, shared by its source files.

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

#include "platform/sim/accessibility_control.h"
#include "platform/sim/overloaded.h"

namespace tarvello::sim {

using NodeList = std::vector<NodePtr>;
using Attribute = std::variant<std::string, double, NodePtr, NodeList>;

// An element's attributes by name.
class Attributes {
  public:
    Attribute* find(std::string_view name) {
        const auto found = values_.find(name);
        return found == values_.end() ? nullptr : &found->second;
    }
    const Attribute* find(std::string_view name) const {
        return const_cast<Attributes*>(this)->find(name);
    }
    // The attribute, added empty when the element has none of that name.
    Attribute& operator[](std::string_view name) {
        if (Attribute* found = find(name)) return *found;
        return values_.emplace(std::string(name), Attribute{}).first->second;
    }
    // Drops every value, and with them the elements they hold.
    void clear() { values_.clear(); }

    template <typename Visit>
    void forEach(Visit visit) {
        for (auto& [name, attribute] : values_) visit(attribute);
    }

  private:
    std::map<std::string, Attribute, std::less<>> values_;
};

struct Node : std::enable_shared_from_this<Node> {
    platform::Pid pid = 0;
    bool destroyed = false;
    std::map<std::string, Fault> faults;
    Attributes attributes;
    platform::AXError writeError = platform::kAXErrorSuccess;
    platform::AXError pidError = platform::kAXErrorSuccess;
    std::string id;
    std::string name;  // id, else JSON path
    int depth = 0;     // levels below the application element, where it was built
    // The element it is written in; a "#id" elsewhere only lists it, so it goes with this one.
    const Node* owner = nullptr;
};

std::map<std::string, Fault>& faultsOf(Node& node);

struct Application {
    NodePtr root;    // the application element; its "AXWindows" lists the windows
    NodeList nodes;  // every element below it, for lookup by id and for teardown
    // Which process this is: a pid can be given to a new process once its owner has gone.
    std::uint64_t process = 0;
    double startedAt = 0.0;
    Pace pace;
    double busyUntil = 0.0;
    std::unordered_map<std::string, NodePtr> ids;  // the elements of `nodes` that have an id
};

struct ObserverState {
    platform::Pid pid = 0;
    std::uint64_t process = 0;  // the process it was made for; it hears no other one
    platform::ObserverCallback callback = nullptr;
    std::map<std::string, void*> notifications;  // notification → context
    platform::OpaqueObserver* handle = nullptr;  // null once the last reference is gone
};

struct NotificationResults {
    std::vector<platform::AXError> first;
    std::size_t used = 0;
    platform::AXError then = platform::kAXErrorSuccess;
};

struct AccessibilityState {
    AccessibilityState() = default;
    AccessibilityState(const AccessibilityState&) = delete;
    AccessibilityState& operator=(const AccessibilityState&) = delete;
    // Tears every application down, which breaks the reference cycles between its elements.
    ~AccessibilityState();

    std::unordered_map<platform::Pid, Application> applications;
    std::set<platform::Pid> unresponsive;
    std::map<platform::Pid, float>
        applicationTimeouts;  // the last one set on an application element
    std::optional<float> systemWideTimeout;
    std::map<platform::Pid, platform::AXError> observerCreateResults;
    std::map<std::pair<platform::Pid, std::string>, NotificationResults> notificationResults;
    // The sources on the main run loop by the pid of their observer, each pid's in the order
    // added: a notification reaches only its own application's observers.
    std::unordered_map<platform::Pid, std::vector<std::shared_ptr<ObserverState>>> mainRunLoop;
    std::size_t sourcesOnMainRunLoop = 0;
    std::uint64_t processesStarted = 0;
    // Shared with every handle counted in it, which may outlive the world.
    std::shared_ptr<LiveHandles> live = std::make_shared<LiveHandles>();
};

AccessibilityState& accessibility();

Application* findApplication(platform::Pid pid);
void eraseApplication(platform::Pid pid);
// Marks the element invalid and drops its attributes, which breaks reference cycles.
void tearDown(Node& node);
void tearDown(Application& app);
// The element leaves the application: it is torn down and its id is free again.
void drop(Application& app, Node& node);
void append(Node& node, const std::string& attribute, const NodePtr& element);

// Builds the elements of `tree` into app (nothing when it fails).
LoadResult loadTree(Application& app, const ElementTree& tree, const Node& parent);
// Builds the windows and faults of `application` into app.
std::string loadApplicationKeys(Application& app, const ApplicationTree& application);

// Queues the notification on the main queue for every observer of pid that listens for it.
void deliver(platform::Pid pid, const NodePtr& element, const std::string& notification);
// Delivers each of `notifications`, in order, or the `usual` ones when none are given.
void announce(platform::Pid pid, const NodePtr& element, const Notifications& notifications,
              const std::vector<std::string>& usual);
// A window or sheet appeared: the application answers nothing for its busy spell.
void startBusySpell(platform::Pid pid);

// The handle bookkeeping every handle kind shares. A handle keeps the tally it was first
// counted in, so one released after its world ended still finds it.
template <typename Handle>
Handle* countNewHandle(Handle* handle, long LiveHandles::*kind) {
    handle->counts = accessibility().live;
    ++((*handle->counts).*kind);
    return handle;
}
template <typename Handle>
Handle* retainHandle(Handle* handle, long LiveHandles::*kind) {
    ++handle->references;
    ++((*handle->counts).*kind);
    return handle;
}
template <typename Handle>
void releaseHandle(Handle* handle, long LiveHandles::*kind) {
    --((*handle->counts).*kind);
    if (--handle->references == 0) delete handle;
}

}  // namespace tarvello::sim

namespace tarvello::platform {

struct OpaqueElement {
    enum class Kind { systemWide, application, node };
    Kind kind = Kind::node;
    platform::Pid pid = 0;
    sim::NodePtr node;
    int references = 1;
    // A messaging timeout belongs to the handle, as it does to an AXUIElementRef.
    std::optional<float> timeout = std::nullopt;
    std::shared_ptr<sim::LiveHandles> counts = nullptr;
};

// Its end tells the observer's state that the handle is gone, so there is only ever one.
struct OpaqueObserver {
    explicit OpaqueObserver(std::shared_ptr<sim::ObserverState> observed)
        : state(std::move(observed)) {}
    OpaqueObserver(const OpaqueObserver&) = delete;
    OpaqueObserver& operator=(const OpaqueObserver&) = delete;
    ~OpaqueObserver() { state->handle = nullptr; }

    std::shared_ptr<sim::ObserverState> state;
    int references = 1;
    std::shared_ptr<sim::LiveHandles> counts = nullptr;
};

struct OpaqueRunLoopSource {
    std::shared_ptr<sim::ObserverState> state;
    int references = 1;
    std::shared_ptr<sim::LiveHandles> counts = nullptr;
};

}  // namespace tarvello::platform

namespace tarvello::sim {

// A new element handle, counted as live.
platform::Element newElement(platform::OpaqueElement::Kind kind, platform::Pid pid, NodePtr node);

// A request that goes to the element's application: the element it reaches, or the error it
// ends with (after the time an unresponsive application costs).
// The element stays alive through the handle, which the caller holds.
platform::AXError message(const platform::Element& element, Node** node);
// "AXValue" when it holds a number.
std::optional<double> numberValue(const Node& node);
// Puts the request in the journal.
void record(const char* operation, const platform::Element& element, const std::string& attribute,
            platform::AXError result);
// What the request log calls the element a handle names.
std::string describe(const platform::OpaqueElement* handle);

}  // namespace tarvello::sim
