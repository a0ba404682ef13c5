#include "read/scenario.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/sim/accessibility_json.h"
#include "platform/sim/process_control.h"
#include "words/numbers.h"

namespace tarvello::simtool {

using nlohmann::json;
using platform::Pid;
using sim::FieldReader;
using sim::item;
using sim::member;

namespace {

const char* const kNotifications[] = {"AXWindowCreated", "AXSheetCreated"};

void readObserver(FieldReader& reader, const json& app, const std::string& path, AppSetup& setup) {
    if (!app.contains("observer")) return;
    const json& value = app["observer"];
    if (value != "ok" && value != "fail") {
        reader.fail(member(path, "observer"), "expected \"ok\" or \"fail\"");
        return;
    }
    setup.observerFails = value == "fail";
}

std::optional<platform::AXError> readCode(FieldReader& reader, const json& code,
                                          const std::string& path) {
    constexpr auto min = std::numeric_limits<platform::AXError>::min();
    const auto read =
        reader.integer(code, path, min, 0, "a result code: 0 or a negative error code");
    if (!read) return std::nullopt;
    return static_cast<platform::AXError>(*read);
}

// One code, or a list of them for successive registrations.
std::vector<platform::AXError> readCodes(FieldReader& reader, const json& value,
                                         const std::string& path) {
    if (!value.is_array()) {
        const auto code = readCode(reader, value, path);
        return code ? std::vector<platform::AXError>{*code} : std::vector<platform::AXError>{};
    }
    if (value.empty()) {
        reader.fail(path, "expected a result code or a list of at least one");
        return {};
    }
    std::vector<platform::AXError> codes;
    for (std::size_t i = 0; i < value.size() && reader.ok(); ++i) {
        if (const auto code = readCode(reader, value[i], item(path, i))) codes.push_back(*code);
    }
    return codes;
}

// The run goes on this long after the last event when the scenario does not say.
constexpr double kAfterLastEvent = 5.0;

void readLoginItem(FieldReader& reader, const json& document, LoginItemSetup& setup) {
    if (!document.contains("loginItem")) return;
    const json& value = document["loginItem"];
    if (!reader.object(value, "loginItem", {"status", "failRegister", "failUnregister"})) return;
    if (value.contains("status")) {
        const auto status = reader.integer(value["status"], "loginItem.status", 0, 3,
                                           "a login item status: 0, 1, 2 or 3");
        setup.status = static_cast<int>(status.value_or(0));
    }
    reader.boolean(value, "failRegister", "loginItem", setup.failRegister);
    reader.boolean(value, "failUnregister", "loginItem", setup.failUnregister);
}

// Keys with a text value keep it; any other value is a key without a text.
std::optional<platform::InfoDictionary> readInfo(FieldReader& reader, const json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.size() > kListLimit) {
        reader.fail("bundle.info", "more than " + std::to_string(kListLimit) + " keys");
        return std::nullopt;
    }
    platform::InfoDictionary info;
    for (const auto& [key, field] : value.items()) {
        const std::string at = member("bundle.info", key);
        reader.shortString(key, at);
        info[key] = field.is_string() ? reader.string(field, at) : std::nullopt;
    }
    return info;
}

void readBundle(FieldReader& reader, const json& document, Scenario& scenario) {
    if (!document.contains("bundle")) return;
    const json& value = document["bundle"];
    if (!reader.object(value, "bundle", {"path", "info"})) return;
    reader.string(value, "path", "bundle", scenario.bundlePath);
    if (reader.ok() && scenario.bundlePath.empty()) reader.fail("bundle.path", "expected a path");
    if (value.contains("info")) {
        if (!value["info"].is_null() && !value["info"].is_object()) {
            reader.fail("bundle.info", "expected an object or null");
            return;
        }
        scenario.info = readInfo(reader, value["info"]);
    }
}

void readDefaults(FieldReader& reader, const json& document, Scenario& scenario) {
    if (!document.contains("defaults")) return;
    if (!document["defaults"].is_object()) {
        reader.fail("defaults", "expected an object");
        return;
    }
    if (document["defaults"].size() > kListLimit) {
        reader.fail("defaults", "more than " + std::to_string(kListLimit) + " keys");
        return;
    }
    for (const auto& [key, value] : document["defaults"].items()) {
        const std::string at = member("defaults", key);
        reader.shortString(key, at);
        if (value.is_string()) reader.shortString(value.get_ref<const std::string&>(), at);
    }
    scenario.defaults = document["defaults"];
}

void readApps(FieldReader& reader, const json& document, Scenario& scenario) {
    if (!document.contains("apps")) return;
    const json& apps = document["apps"];
    if (!apps.is_array()) {
        reader.fail("apps", "expected an array");
        return;
    }
    std::map<Pid, std::size_t> earlier;  // pid → its index in scenario.apps
    for (std::size_t i = 0; i < apps.size() && reader.ok(); ++i) {
        AppSetup app = parseApp(reader, apps[i], item("apps", i));
        if (reader.ok() && app.announcedAfter > 0) {
            reader.fail(member(app.path, "announcedAfter"),
                        "only an app that a launch starts is announced");
        }
        const auto [found, first] = earlier.try_emplace(app.pid, i);
        if (reader.ok() && !first) {
            reader.fail(member(app.path, "pid"), "pid " + std::to_string(app.pid) + " is also " +
                                                     scenario.apps[found->second].path);
        }
        scenario.apps.push_back(std::move(app));
    }
}

// How many notifications a `notify` list of the action names.
std::size_t notifications(const Action& action) {
    const Notify* notify = nullptr;
    if (const auto* open = std::get_if<OpenWindow>(&action)) notify = &open->notify;
    if (const auto* sheet = std::get_if<AddSheet>(&action)) notify = &sheet->notify;
    return notify && *notify ? (*notify)->size() : 0;
}

void readEvents(FieldReader& reader, const json& document, Scenario& scenario) {
    if (!document.contains("events")) return;
    const json& events = document["events"];
    if (!events.is_array()) {
        reader.fail("events", "expected an array");
        return;
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < events.size() && reader.ok(); ++i) {
        scenario.events.push_back(parseEvent(reader, events[i], item("events", i)));
        count += 1 + notifications(scenario.events.back().action);
        if (count > kEventLimit) {
            reader.fail(item("events", i), "more than " + std::to_string(kEventLimit) +
                                               " events and notifications in the file");
        }
    }
    const auto earlier = [](const Event& a, const Event& b) { return a.at < b.at; };
    // Most scenarios list their events in time order already.
    if (!std::is_sorted(scenario.events.begin(), scenario.events.end(), earlier)) {
        std::stable_sort(scenario.events.begin(), scenario.events.end(), earlier);
    }
}

// The first of the keys the document holds; "" for none.
std::string firstKey(const json& document, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (document.contains(key)) return key;
    }
    return "";
}

void readUntil(FieldReader& reader, const json& document, Scenario& scenario) {
    const double last = scenario.events.empty() ? 0.0 : scenario.events.back().at;
    scenario.until = last + kAfterLastEvent;
    readSeconds(reader, document, "until", "", scenario.until);
    if (reader.ok() && scenario.until < last) {
        const Event& late = scenario.events.back();
        reader.fail("until", "the run ends before " + late.path + " at " + decimal(late.at));
    }
}

}  // namespace

ParsedScenario parseScenario(const json& document) {
    ParsedScenario parsed;
    FieldReader reader;
    Scenario& scenario = parsed.scenario;
    // "capture" is tarvello-capture's note on how the scenario was taken; the run ignores it.
    if (reader.object(document, "",
                      {"permission", "arguments", "defaults", "loginItem", "bundle", "apps",
                       "events", "until", "capture"})) {
        reader.boolean(document, "permission", "", scenario.permission);
        if (document.contains("arguments") && document["arguments"].is_array() &&
            document["arguments"].size() > kListLimit) {
            reader.fail("arguments", "more than " + std::to_string(kListLimit) + " arguments");
        }
        reader.strings(document, "arguments", "", scenario.arguments);
        readDefaults(reader, document, scenario);
        readLoginItem(reader, document, scenario.loginItem);
        readBundle(reader, document, scenario);
        readApps(reader, document, scenario);
        readEvents(reader, document, scenario);
        readUntil(reader, document, scenario);
    }
    if (!reader.ok()) parsed.error = reader.error();
    return parsed;
}

DocumentKindFound documentKind(const json& document) {
    if (!document.is_object()) return {DocumentKind::elementTree, ""};
    if (document.empty()) return {DocumentKind::nothing, ""};
    if (document.contains("instances")) return {DocumentKind::report, "instances"};
    std::string key = firstKey(
        document, {"apps", "events", "permission", "arguments", "defaults", "loginItem", "until"});
    const auto bundle = document.find("bundle");
    if (key.empty() && bundle != document.end() && bundle->is_object()) key = "bundle";
    if (!key.empty()) return {DocumentKind::scenario, key};
    key = firstKey(document,
                   {"pid", "windows", "unresponsive", "policy", "errors", "bundle", "capture"});
    if (!key.empty()) return {DocumentKind::capture, key};
    return {DocumentKind::elementTree, firstKey(document, {"role", "children"})};
}

ParsedScenario readScenario(const std::string& text) {
    std::string error;
    const std::optional<json> document = parseScenarioText(text, error);
    if (!document) return {{}, error};
    ParsedScenario parsed = parseScenario(*document);
    if (parsed.error.empty()) return parsed;
    const DocumentKindFound found = documentKind(*document);
    if (found.kind == DocumentKind::report) {
        parsed.error = "this is a report of a run (it has \"instances\"), not a scenario";
    } else if ((found.kind == DocumentKind::capture || found.kind == DocumentKind::elementTree) &&
               !found.key.empty()) {
        const char* kind = found.kind == DocumentKind::capture ? "a capture" : "an element tree";
        parsed.error = std::string("this looks like ") + kind + " (it has \"" + found.key +
                       "\"), not a scenario: run it with --explain";
    }
    return parsed;
}

void readSeconds(FieldReader& reader, const json& object, const char* key, const std::string& path,
                 double& out) {
    if (!object.contains(key)) return;
    const json& value = object[key];
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) {
        reader.fail(member(path, key), "expected a time in seconds, 0 or more");
        return;
    }
    if (value.get<double>() > kLongestTime) {
        reader.fail(member(path, key),
                    "expected a time of at most " + decimal(kLongestTime) + " seconds (one day)");
        return;
    }
    out = value.get<double>();
}

void readRegistrations(FieldReader& reader, const json& object, const std::string& path,
                       Registrations& out) {
    if (!reader.object(object, path, {kNotifications[0], kNotifications[1]})) return;
    for (const auto& [name, codes] : object.items()) {
        out[name] = readCodes(reader, codes, member(path, name));
    }
}

std::optional<Pid> readPid(FieldReader& reader, const json& value, const std::string& path,
                           bool programRuns) {
    constexpr auto min = std::numeric_limits<Pid>::min();
    constexpr auto max = std::numeric_limits<Pid>::max();
    auto read = reader.integer(value, path, min, max,
                               "a pid, a whole number from 1 to " + std::to_string(max));
    if (!read) return std::nullopt;
    if (*read <= 0) {
        reader.fail(path, "expected a pid above 0");
        return std::nullopt;
    }
    // The workspace would list it as Tarvello itself, which is never observed.
    if (programRuns && *read == sim::kProgramPid) {
        reader.fail(path, "pid " + std::to_string(sim::kProgramPid) + " is Tarvello's own");
        return std::nullopt;
    }
    return static_cast<Pid>(*read);
}

void readPolicy(FieldReader& reader, const json& object, const std::string& path, int& out) {
    if (!object.contains("policy")) return;
    const auto policy = reader.integer(object["policy"], member(path, "policy"), 0, 2,
                                       "an activation policy: 0, 1 or 2");
    if (policy) out = static_cast<int>(*policy);
}

AppSetup parseApp(FieldReader& reader, const json& value, const std::string& path) {
    AppSetup setup;
    setup.path = path;
    if (!reader.object(
            value, path,
            {"pid", "name", "bundle", "policy", "observer", "notifications", "unresponsive",
             "windows", "errors", "latency", "busyAfterEvent", "refuseUntil",
             "announcedAfter"}) ||
        !reader.require(value, "pid", path)) {
        return setup;
    }
    if (auto pid = readPid(reader, value["pid"], member(path, "pid"))) setup.pid = *pid;
    reader.nullableString(value, "name", path, setup.name);
    // Most applications live in /Applications under their own name.
    if (setup.name) setup.bundle = "/Applications/" + *setup.name + ".app";
    reader.nullableString(value, "bundle", path, setup.bundle);
    if (reader.ok() && setup.bundle && setup.bundle->empty()) {
        reader.fail(member(path, "bundle"), "expected a path or null");
    }
    readPolicy(reader, value, path, setup.policy);
    readObserver(reader, value, path, setup);
    if (value.contains("notifications")) {
        readRegistrations(reader, value["notifications"], member(path, "notifications"),
                          setup.notifications);
    }
    reader.boolean(value, "unresponsive", path, setup.unresponsive);
    readSeconds(reader, value, "latency", path, setup.latency);
    readSeconds(reader, value, "busyAfterEvent", path, setup.busyAfterEvent);
    readSeconds(reader, value, "refuseUntil", path, setup.refuseUntil);
    readSeconds(reader, value, "announcedAfter", path, setup.announcedAfter);
    if (reader.ok()) setup.accessibility = sim::readApplication(reader, value, path);
    return setup;
}

}  // namespace tarvello::simtool
