/*
 * Turns a scenario's JSON into a checked Scenario, from a parsed document or straight from text.
 * Both ways meet in parseDocument, which passes one FieldReader through the section readers; that
 * reader carries the fault that ends up in ParsedScenario::error. From text, events are read by a
 * callback during parsing and wait in ReadEvents, with a reader of their own, until the other
 * sections have been checked. Events must be read and sorted before the end of the run is worked
 * out.
 */
#include "scenario.h"

#include <algorithm>

#include "scenario_parse.h"
#include "scenario_source.h"
#include "text_format.h"

namespace tarvello::runner {

namespace {

// The run goes on this long after the last event when the scenario does not say.
constexpr double kAfterLastEvent = 5.0;

// A missing section, or a missing field in it, leaves the defaults of LoginItemSetup: status 0 and
// no failing call.
void readLoginItem(FieldReader& reader, const json& document, LoginItemSetup& setup) {
    if (!document.contains("loginItem")) return;
    const json& value = document["loginItem"];
    if (!reader.object(value, "loginItem", {"status", "failRegister", "failUnregister"})) return;
    reader.integer(value, "status", "loginItem", setup.status);
    reader.boolean(value, "failRegister", "loginItem", setup.failRegister);
    reader.boolean(value, "failUnregister", "loginItem", setup.failUnregister);
}

// Keys with a text value keep it; any other value is a key without a text.
std::optional<platform::InfoDictionary> readInfo(const json& value) {
    if (value.is_null()) return std::nullopt;
    platform::InfoDictionary info;
    for (const auto& [key, field] : value.items()) {
        info[key] = field.is_string() ? std::optional(field.get<std::string>()) : std::nullopt;
    }
    return info;
}

void readBundle(FieldReader& reader, const json& document, Scenario& scenario) {
    if (!document.contains("bundle")) return;
    const json& value = document["bundle"];
    if (!reader.object(value, "bundle", {"path", "info"})) return;
    reader.string(value, "path", "bundle", scenario.bundlePath);
    // The default path is not empty, so an empty one here was given by the scenario.
    if (reader.ok() && scenario.bundlePath.empty()) reader.fail("bundle.path", "expected a path");
    if (value.contains("info")) {
        if (!value["info"].is_null() && !value["info"].is_object()) {
            reader.fail("bundle.info", "expected an object or null");
            return;
        }
        // A null "info" still sets the outer optional, with nothing inside, whereas a missing key
        // leaves the outer one unset. The two must stay distinct.
        scenario.info = readInfo(value["info"]);
    }
}

// Values are kept as the JSON gave them, whatever their type, because the report hands the ones
// that are not boolean back unchanged.
void readDefaults(FieldReader& reader, const json& document, Scenario& scenario) {
    if (!document.contains("defaults")) return;
    if (!document["defaults"].is_object()) {
        reader.fail("defaults", "expected an object");
        return;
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
    for (std::size_t i = 0; i < apps.size() && reader.ok(); ++i) {
        AppSetup app = parseApp(reader, apps[i], item("apps", i));
        // Each application is compared with those before it, so the later one gets the fault: if
        // apps[0] and apps[2] both have pid 50, the message is "pid 50 is also apps[0]". The ok()
        // test keeps an application that failed to parse, whose pid may still be 0, out of the
        // comparison.
        for (const AppSetup& earlier : scenario.apps) {
            if (reader.ok() && earlier.pid == app.pid) {
                reader.fail(member(app.path, "pid"),
                            "pid " + std::to_string(app.pid) + " is also " + earlier.path);
            }
        }
        scenario.apps.push_back(std::move(app));
    }
}

// Events read while the text was parsed, with the first fault among them.
struct ReadEvents {
    bool done = false;
    FieldReader reader;
    std::vector<Event> events;

    // After a fault, later events are dropped unparsed, but done is still set so that readEvents
    // picks the fault up.
    void add(const json& event, std::size_t index) {
        done = true;
        if (reader.ok()) events.push_back(parseEvent(reader, event, item("events", index)));
    }
};

void readEvents(FieldReader& reader, const json& document, ReadEvents& read, Scenario& scenario) {
    if (!document.contains("events")) return;
    const json& events = document["events"];
    if (!events.is_array()) {
        reader.fail("events", "expected an array");
        return;
    }
    if (read.done) {
        // The fault of an event counts only after those of the fields read before the events.
        if (reader.ok() && !read.reader.ok()) reader = read.reader;
        // With parseScenario, done is false, and the loop below reads the events from the document
        // instead.
        scenario.events = std::move(read.events);
    }
    for (std::size_t i = 0; i < events.size() && reader.ok(); ++i) {
        scenario.events.push_back(parseEvent(reader, events[i], item("events", i)));
    }
    const auto earlier = [](const Event& a, const Event& b) { return a.at < b.at; };
    // Most scenarios list their events in time order already.
    if (!std::is_sorted(scenario.events.begin(), scenario.events.end(), earlier)) {
        // The sort must be stable to keep events of equal time in their listed order: times 2, 1,
        // 1 become the second, third and first event. Each keeps the path of its original place,
        // so faults still point into the scenario as written.
        std::stable_sort(scenario.events.begin(), scenario.events.end(), earlier);
    }
}

void readUntil(FieldReader& reader, const json& document, Scenario& scenario) {
    const double last = scenario.events.empty() ? 0.0 : scenario.events.back().at;
    scenario.until = last + kAfterLastEvent;
    reader.seconds(document, "until", "", scenario.until);
    if (reader.ok() && scenario.until < last) {
        const Event& late = scenario.events.back();
        reader.fail("until", "the run ends before " + late.path + " at " + decimal(late.at));
    }
}

// On a fault the scenario may be only partly filled, so callers must look at error before using
// it.
ParsedScenario parseDocument(const json& document, ReadEvents& events) {
    ParsedScenario parsed;
    FieldReader reader;
    Scenario& scenario = parsed.scenario;
    // "capture" is tarvello-capture's note on how the scenario was taken; the run ignores it.
    if (reader.object(document, "",
                      {"permission", "arguments", "defaults", "loginItem", "bundle", "apps",
                       "events", "until", "capture"})) {
        reader.boolean(document, "permission", "", scenario.permission);
        reader.strings(document, "arguments", "", scenario.arguments);
        readDefaults(reader, document, scenario);
        readLoginItem(reader, document, scenario.loginItem);
        readBundle(reader, document, scenario);
        readApps(reader, document, scenario);
        readEvents(reader, document, events, scenario);
        readUntil(reader, document, scenario);
    }
    if (!reader.ok()) parsed.error = reader.error();
    return parsed;
}

}  // namespace

ParsedScenario parseScenario(const json& document) {
    ReadEvents none;
    return parseDocument(document, none);
}

// The callback fills events while the text is parsed, so parseDocument can run only afterwards.
// Text that gives no document returns a default scenario with the parser's error.
ParsedScenario readScenario(const std::string& text) {
    ReadEvents events;
    std::string error;
    const std::optional<json> document = parseScenarioText(
        text, error, [&events](json&& event, std::size_t index) { events.add(event, index); });
    if (!document) return {{}, error};
    return parseDocument(*document, events);
}

}  // namespace tarvello::runner
