// The state of the simulated accessibility layer, its logs and its reset.

#include "platform/sim/ax_world.h"

namespace tarvello::sim {

// Keeps one World for the whole run, with its applications, settings and logs, and the functions
// that read and change them. Requests pass through record, which counts them, tells the listener
// and stores them if the log is kept. A reset replaces the contents of that World, while the
// handle counts and the log switch live outside it and carry over.
World& world() {
    // Never destroyed, so handles released during static destruction still find it.
    static World* instance = new World;
    return *instance;
}

LiveHandles& live() {
    static LiveHandles counts;
    return counts;
}

LiveHandles liveHandles() {
    return live();
}

Application* findApplication(Pid pid) {
    auto found = world().applications.find(pid);
    return found == world().applications.end() ? nullptr : &found->second;
}

void tearDown(Node& node) {
    node.destroyed = true;
    node.attributes.clear();
}

void tearDown(Application& app) {
    tearDown(*app.root);
    for (const auto& node : app.nodes) tearDown(*node);
}

void drop(Application& app, Node& node) {
    tearDown(node);
    // Only the id is freed; the element itself stays in app.nodes.
    if (!node.id.empty()) app.ids.erase(node.id);
}

void append(Node& node, const std::string& attribute, const NodePtr& element) {
    Attribute& list = node.attributes[attribute];
    if (!std::holds_alternative<NodeList>(list)) list = NodeList{};
    std::get<NodeList>(list).push_back(element);
}

const std::vector<Request>& requests() {
    return world().requests;
}

namespace {
bool keptLog = true;
}

std::size_t requestCount() {
    return world().requestCount;
}

void keepRequestLog(bool keep) {
    keptLog = keep;
}

bool requestLogKept() {
    return keptLog;
}

void setRequestListener(std::function<void(const Request&)> listener) {
    world().requestListener = std::move(listener);
}

// Tells whether anyone would see a request's details; when not, record can be given nullopt and
// still count it.
bool requestsWatched() {
    return keptLog || world().requestListener;
}

void record(std::optional<Request> request) {
    World& w = world();
    ++w.requestCount;
    if (!request) return;
    // Comes before the log line, which moves the request away. A listener that calls requests()
    // does not find this one there yet.
    if (w.requestListener) w.requestListener(*request);
    if (keptLog) w.requests.push_back(std::move(*request));
}

const std::vector<Write>& writes() {
    return world().writes;
}

void clearLogs() {
    // The listener stays set; only the entries and the count go.
    world().requests.clear();
    world().requestCount = 0;
    world().writes.clear();
}

void setRequestLatency(double seconds) {
    world().latency = seconds;
}

std::optional<float> systemWideMessagingTimeout() {
    return world().systemWideTimeout;
}

std::optional<float> messagingTimeout(Pid pid) {
    const auto& timeouts = world().applicationTimeouts;
    auto found = timeouts.find(pid);
    return found == timeouts.end() ? std::nullopt : std::optional<float>(found->second);
}

void resetAccessibility() {
    // Replacing the World alone would leave elements that hold each other alive, so their links
    // are cut first.
    for (auto& [pid, app] : world().applications) tearDown(app);
    world() = World{};
}

}  // namespace tarvello::sim
