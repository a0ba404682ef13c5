// platform/defaults.h on the simulated desktop.

#include "platform/defaults.h"

#include <map>

#include "platform/sim/call_trace.h"
#include "platform/sim/defaults_sim.h"

namespace tarvello::sim {

namespace {

struct Defaults {
    std::map<std::string, platform::DefaultsObject> stored;
    std::vector<std::pair<std::string, bool>> writes;
};

Defaults& defaults() {
    static Defaults state;
    return state;
}

platform::DefaultsObject lookUp(const std::string& key) {
    const auto found = defaults().stored.find(key);
    return found == defaults().stored.end() ? platform::DefaultsObject{} : found->second;
}

}  // namespace

void setDefault(const std::string& key, platform::DefaultsObject object) {
    defaults().stored[key] = object;
}

void removeDefault(const std::string& key) {
    defaults().stored.erase(key);
}

const std::vector<std::pair<std::string, bool>>& defaultsWrites() {
    return defaults().writes;
}

void resetDefaults() {
    defaults() = Defaults{};
}

}  // namespace tarvello::sim

namespace tarvello::platform {

DefaultsObject objectForKey(const std::string& key) {
    sim::traceCall("objectForKey(" + key + ")");
    return sim::lookUp(key);
}

// Only a stored boolean reads as true here; the program keeps no other kind under its keys.
bool boolForKey(const std::string& key) {
    sim::traceCall("boolForKey(" + key + ")");
    const DefaultsObject object = sim::lookUp(key);
    return object.kind == DefaultsObjectKind::boolean && object.boolValue;
}

void setBoolForKey(bool value, const std::string& key) {
    sim::traceCall(std::string("setBoolForKey(") + (value ? "true, " : "false, ") + key + ")");
    sim::defaults().stored[key] = {DefaultsObjectKind::boolean, value};
    sim::defaults().writes.emplace_back(key, value);
}

}  // namespace tarvello::platform
