// The state of the simulated accessibility layer, its logs and its reset.

#include "platform/sim/accessibility_state.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

AccessibilityState& accessibility() {
    return current<AccessibilityState>();
}

AccessibilityState::~AccessibilityState() {
    for (auto& [pid, app] : applications) tearDown(app);
}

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

void eraseApplication(Pid pid) {
    accessibility().applications.erase(pid);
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
    if (!node.id.empty()) app.ids.erase(node.id);
}

void append(Node& node, const std::string& attribute, const NodePtr& element) {
    Attribute& list = node.attributes[attribute];
    if (!std::holds_alternative<NodeList>(list)) list = NodeList{};
    std::get<NodeList>(list).push_back(element);
}

const std::vector<Request>& requests() {
    return accessibility().requests;
}

namespace {
bool keptLog = true;
}

std::size_t requestCount() {
    return accessibility().requestCount;
}

void keepRequestLog(bool keep) {
    keptLog = keep;
}

bool requestLogKept() {
    return keptLog;
}

void setRequestListener(std::function<void(const Request&)> listener) {
    accessibility().requestListener = std::move(listener);
}

bool requestsWatched() {
    return keptLog || accessibility().requestListener;
}

void countRequest() {
    ++accessibility().requestCount;
}

void record(Request request) {
    countRequest();
    AccessibilityState& w = accessibility();
    if (w.requestListener) w.requestListener(request);
    if (keptLog) w.requests.push_back(std::move(request));
}

const std::vector<Write>& writes() {
    return accessibility().writes;
}

void clearLogs() {
    accessibility().requests.clear();
    accessibility().requestCount = 0;
    accessibility().writes.clear();
}

void setRequestLatency(double seconds) {
    accessibility().latency = seconds;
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
