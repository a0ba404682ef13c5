// Reading a scenario's applications.

#include <limits>

#include "platform/sim/process_control.h"
#include "scenario_parse.h"

namespace tarvello::runner {

namespace {

// These names serve as the allowed keys of "notifications"; readNotifications passes them to the
// reader one by one.
const char* const kNotifications[] = {"AXWindowCreated", "AXSheetCreated"};

// Without the key observerFails keeps its default, so the observer is created normally.
void readObserver(FieldReader& reader, const json& app, const std::string& path, AppSetup& setup) {
    if (!app.contains("observer")) return;
    const json& value = app["observer"];
    // Comparing JSON with text is false for any other type, so a number or null ends here too.
    if (value != "ok" && value != "fail") {
        reader.fail(member(path, "observer"), "expected \"ok\" or \"fail\"");
        return;
    }
    setup.observerFails = value == "fail";
}

void readNotifications(FieldReader& reader, const json& app, const std::string& path,
                       AppSetup& setup) {
    if (!app.contains("notifications")) return;
    const std::string at = member(path, "notifications");
    // Keys other than the two names are refused before the loop, so each name below is one the
    // simulation can be given.
    if (!reader.object(app["notifications"], at, {kNotifications[0], kNotifications[1]})) return;
    for (const auto& [name, code] : app["notifications"].items()) {
        constexpr auto min = std::numeric_limits<platform::AXError>::min();
        // A code that cannot be read is left out of the map, and the loop goes on with the next
        // name.
        if (auto read = reader.integer(code, member(at, name), min, 0,
                                       "a result code: 0 or a negative error code")) {
            setup.notifications[name] = static_cast<platform::AXError>(*read);
        }
    }
}

// What the simulated accessibility layer reads: the rest of the object is this file's.
json accessibilityPart(const json& app) {
    // Starts as an object rather than null, so an application with none of the three keys still
    // yields {}.
    json part = json::object();
    for (const char* key : {"windows", "errors", "unresponsive"}) {
        // A missing key stays missing instead of becoming null, which leaves the default to
        // whoever reads this part.
        if (app.contains(key)) part[key] = app[key];
    }
    return part;
}

}  // namespace

std::optional<Pid> readPid(FieldReader& reader, const json& value, const std::string& path) {
    constexpr auto min = std::numeric_limits<Pid>::min();
    constexpr auto max = std::numeric_limits<Pid>::max();
    auto read = reader.integer(value, path, min, max, "a pid (a whole number)");
    if (!read) return std::nullopt;
    // Zero and negative numbers fit the type, so the range given above does not stop them.
    if (*read <= 0) {
        reader.fail(path, "expected a pid above 0");
        return std::nullopt;
    }
    // The workspace would list it as Tarvello itself, which is never observed.
    if (*read == sim::kProgramPid) {
        reader.fail(path, "pid " + std::to_string(sim::kProgramPid) + " is Tarvello's own");
        return std::nullopt;
    }
    return static_cast<Pid>(*read);
}

AppSetup parseApp(FieldReader& reader, const json& value, const std::string& path) {
    AppSetup setup;
    setup.path = path;
    // The object check comes first because require and all later reads look up keys in the value.
    if (!reader.object(
            value, path,
            {"pid", "name", "bundle", "policy", "observer", "notifications", "unresponsive",
             "windows", "errors", "latency", "busyAfterEvent", "refuseUntil"}) ||
        !reader.require(value, "pid", path)) {
        return setup;
    }
    if (auto pid = readPid(reader, value["pid"], member(path, "pid"))) setup.pid = *pid;
    reader.nullableString(value, "name", path, setup.name);
    // Most applications live in /Applications under their own name.
    if (setup.name) setup.bundle = "/Applications/" + *setup.name + ".app";
    // Read after the default path is built from the name, so a bundle in the scenario takes its
    // place. With the name "Mail" and no bundle the path is "/Applications/Mail.app".
    reader.nullableString(value, "bundle", path, setup.bundle);
    // Asks ok() first so that this message is not added to an earlier failure.
    if (reader.ok() && setup.bundle && setup.bundle->empty()) {
        reader.fail(member(path, "bundle"), "expected a path or null");
    }
    if (value.contains("policy")) {
        const auto policy = reader.integer(value["policy"], member(path, "policy"), 0, 2,
                                           "an activation policy: 0, 1 or 2");
        // A refused policy leaves the default in setup.
        if (policy) setup.policy = static_cast<int>(*policy);
    }
    readObserver(reader, value, path, setup);
    readNotifications(reader, value, path, setup);
    // This flag is read twice: here into setup, and again as part of the JSON that
    // accessibilityPart copies.
    reader.boolean(value, "unresponsive", path, setup.unresponsive);
    reader.seconds(value, "latency", path, setup.latency);
    reader.seconds(value, "busyAfterEvent", path, setup.busyAfterEvent);
    reader.seconds(value, "refuseUntil", path, setup.refuseUntil);
    // Passed on as JSON without a check of its contents here.
    setup.accessibility = accessibilityPart(value);
    return setup;
}

}  // namespace tarvello::runner
