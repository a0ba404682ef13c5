// The state of the simulated accessibility layer and what its journal entries say.

#include "platform/sim/accessibility_state.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

using platform::AXError;
using platform::Pid;

AccessibilityState& accessibility() {
    return current<AccessibilityState>();
}

AccessibilityState::~AccessibilityState() {
    for (auto& [pid, app] : applications) tearDown(app);
}

// Returns a copy, so handles made or released later do not change the numbers the caller has.
LiveHandles liveHandles() {
    return *accessibility().live;
}

std::map<std::string, Fault>& faultsOf(Node& node) {
    return node.faults;
}

Application* findApplication(Pid pid) {
    auto& applications = accessibility().applications;
    auto found = applications.find(pid);
    return found == applications.end() ? nullptr : &found->second;
}

// Only removes the entry. Tear the application down first: elements that hold each other through
// their attributes would otherwise keep each other alive.
void eraseApplication(Pid pid) {
    accessibility().applications.erase(pid);
}

// The node itself remains for whoever still holds it, with destroyed to tell them.
void tearDown(Node& node) {
    node.destroyed = true;
    node.attributes.clear();
}

void tearDown(Application& app) {
    // The root is not among app.nodes, so it needs its own call.
    tearDown(*app.root);
    for (const auto& node : app.nodes) tearDown(*node);
}

void drop(Application& app, Node& node) {
    // The node stays listed in app.nodes; a later tearDown of the application goes over it again,
    // which changes nothing.
    tearDown(node);
    if (!node.id.empty()) app.ids.erase(node.id);
}

void append(Node& node, const std::string& attribute, const NodePtr& element) {
    Attribute& list = node.attributes[attribute];
    // A newly added attribute starts as an empty string, the variant's first type, and becomes a
    // list here. A value of another kind is replaced too.
    if (!std::holds_alternative<NodeList>(list)) list = NodeList{};
    std::get<NodeList>(list).push_back(element);
}

std::vector<Request> requests(const JournalMark& since) {
    return journalOf<Request>(since);
}

std::size_t requestCount(const JournalMark& since) {
    return journalCount<Request>(since);
}

std::vector<Write> writes(const JournalMark& since) {
    return journalOf<Write>(since);
}

std::optional<float> systemWideMessagingTimeout() {
    return accessibility().systemWideTimeout;
}

std::optional<float> messagingTimeout(Pid pid) {
    const auto& timeouts = accessibility().applicationTimeouts;
    auto found = timeouts.find(pid);
    return found == timeouts.end() ? std::nullopt : std::optional<float>(found->second);
}

}  // namespace tarvello::sim
