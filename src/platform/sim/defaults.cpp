// platform/defaults.h on the simulated desktop.

#include "platform/defaults.h"

#include <map>

#include "platform/sim/call_trace.h"
#include "platform/sim/defaults_control.h"
#include "platform/sim/journal.h"
#include "platform/sim/overloaded.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

namespace {

struct Defaults {
    std::map<std::string, DefaultValue> stored;
};

Defaults& defaults() {
    return current<Defaults>();
}

// As the Foundation header documents boolForKey:; "true" is also taken, as Apple's
// documentation of bool(forKey:) says.
bool readsAsTrue(const DefaultValue& value) {
    return std::visit(
        Overloaded{
            [](bool flag) { return flag; },
            [](double number) { return number != 0.0; },
            [](const std::string& text) { return text == "YES" || text == "1" || text == "true"; },
            [](const OtherValue&) { return false; },
        },
        value);
}

}  // namespace

void setDefault(const std::string& key, DefaultValue value) {
    defaults().stored[key] = std::move(value);
}

void setDefault(const std::string& key, platform::DefaultsObject object) {
    if (object.kind == platform::DefaultsObjectKind::boolean) {
        setDefault(key, DefaultValue(object.boolValue));
    } else if (object.kind == platform::DefaultsObjectKind::other) {
        setDefault(key, DefaultValue(OtherValue{}));
    } else {
        removeDefault(key);
    }
}

void removeDefault(const std::string& key) {
    defaults().stored.erase(key);
}

std::optional<DefaultValue> storedDefault(const std::string& key) {
    const auto found = defaults().stored.find(key);
    if (found == defaults().stored.end()) return std::nullopt;
    return found->second;
}

std::vector<std::pair<std::string, bool>> defaultsWrites() {
    std::vector<std::pair<std::string, bool>> written;
    for (const DefaultsWrite& write : journalOf<DefaultsWrite>()) {
        written.emplace_back(write.key, write.value);
    }
    return written;
}

}  // namespace tarvello::sim

namespace tarvello::platform {

DefaultsObject objectForKey(const std::string& key) {
    sim::traceCall(sim::PlatformCall::Name::objectForKey, key);
    const auto stored = sim::storedDefault(key);
    if (!stored) return {};
    if (const bool* flag = std::get_if<bool>(&*stored)) return {DefaultsObjectKind::boolean, *flag};
    return {DefaultsObjectKind::other, false};
}

bool boolForKey(const std::string& key) {
    sim::traceCall(sim::PlatformCall::Name::boolForKey, key);
    const auto stored = sim::storedDefault(key);
    return stored && sim::readsAsTrue(*stored);
}

void setBoolForKey(bool value, const std::string& key) {
    sim::traceCall(sim::PlatformCall::Name::setBoolForKey, key, value);
    sim::defaults().stored[key] = value;
    sim::addToJournal(sim::DefaultsWrite{key, value});
}

}  // namespace tarvello::platform
