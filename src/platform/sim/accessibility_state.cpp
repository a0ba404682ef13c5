// The state of the simulated accessibility layer, its logs and its reset.

#include "platform/sim/accessibility_state.h"

namespace tarvello::sim {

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

namespace {

// Every attribute name an element has had, at its number; a handful in all.
std::vector<std::string>& attributeNames() {
    static auto* names = new std::vector<std::string>;  // never destroyed, like world()
    return *names;
}

std::optional<std::uint32_t> numberOf(std::string_view name) {
    const std::vector<std::string>& names = attributeNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
}

}  // namespace

Attribute* Attributes::find(std::string_view name) {
    const std::optional<std::uint32_t> number = numberOf(name);
    if (!number) return nullptr;
    for (std::size_t i = 0; i < std::min(count_, kInside); ++i) {
        if (insideNames_[i] == *number) return &inside_[i];
    }
    for (auto& [outsideName, attribute] : outside_) {
        if (outsideName == *number) return &attribute;
    }
    return nullptr;
}

Attribute& Attributes::operator[](std::string_view name) {
    if (Attribute* found = find(name)) return *found;
    std::optional<std::uint32_t> number = numberOf(name);
    if (!number) {
        number = static_cast<std::uint32_t>(attributeNames().size());
        attributeNames().emplace_back(name);
    }
    if (count_ >= kInside) {
        ++count_;
        return outside_.emplace_back(*number, Attribute{}).second;
    }
    insideNames_[count_] = *number;
    return inside_[count_++];
}

void Attributes::clear() {
    for (std::size_t i = 0; i < std::min(count_, kInside); ++i) inside_[i] = Attribute{};
    outside_.clear();
    count_ = 0;
}

std::map<std::string, Fault>& faultsOf(Node& node) {
    if (!node.faults) node.faults = std::make_unique<std::map<std::string, Fault>>();
    return *node.faults;
}

Application* findApplication(Pid pid) {
    World& w = world();
    if (w.lastFound && w.lastFoundPid == pid) return w.lastFound;
    auto found = w.applications.find(pid);
    if (found == w.applications.end()) return nullptr;
    w.lastFound = &found->second;
    w.lastFoundPid = pid;
    return w.lastFound;
}

void eraseApplication(Pid pid) {
    world().lastFound = nullptr;
    world().applications.erase(pid);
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

bool requestsWatched() {
    return keptLog || world().requestListener;
}

void countRequest() {
    ++world().requestCount;
}

void record(Request request) {
    countRequest();
    World& w = world();
    if (w.requestListener) w.requestListener(request);
    if (keptLog) w.requests.push_back(std::move(request));
}

const std::vector<Write>& writes() {
    return world().writes;
}

void clearLogs() {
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
    for (auto& [pid, app] : world().applications) tearDown(app);
    world() = World{};
}

}  // namespace tarvello::sim
