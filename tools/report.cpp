#include "report.h"

#include <algorithm>
#include <sstream>

#include "app/model.h"
#include "help_window_state.h"
#include "main/entry.h"
#include "platform/defaults.h"
#include "platform/process.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/defaults_control.h"
#include "platform/sim/login_item_control.h"
#include "platform/sim/process_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/ui_control.h"
#include "platform/sim/workspace_control.h"
#include "text_format.h"
#include "watcher/watcher.h"

namespace tarvello::simtool {

using nlohmann::json;

namespace {

const char* statusName(AppStatus status) {
    switch (status) {
        case AppStatus::working:
            return "working";
        case AppStatus::permissionNeeded:
            return "permissionNeeded";
        case AppStatus::switchedOff:
            return "switchedOff";
    }
    return "";
}

json helpState() {
    const auto window = helpWindow();
    if (!window) return nullptr;
    return {{"visible", window->visible}, {"text", helpWindowLines(*window)}};
}

// What the running instance shows and holds.
json instanceState() {
    const auto model = applicationModel();
    return {
        {"trusted", model->trusted()},
        {"enabled", model->enabled()},
        {"launchAtLogin", model->launchAtLogin()},
        {"fixedCount", model->fixedCount()},
        {"status", statusName(model->currentStatus())},
        {"iconOpacity", sim::menuBarLabel().modifiers.opacity},
        {"menu", sim::menuRows()},
        {"help", helpState()},
    };
}

json writes() {
    json list = json::array();
    for (const sim::Write& write : sim::writes()) {
        list.push_back({{"at", roundedTime(write.time)},
                        {"pid", write.pid},
                        {"element", write.element},
                        {"value", write.value},
                        {"result", write.result}});
    }
    return list;
}

// By pid, then id: the number an element holds, null for anything else.
json values(const ScenarioDesktop& desktop) {
    json byPid = json::object();
    for (const auto& [pid, app] : desktop.apps()) {
        if (!app.running) continue;
        json ids = json::object();
        for (const std::string& id : sim::elementIds(pid)) {
            const auto value = sim::value(sim::findElement(pid, id));
            ids[id] = value ? json(*value) : json(nullptr);
        }
        if (!ids.empty()) byPid[std::to_string(pid)] = ids;
    }
    return byPid;
}

json observed(const ScenarioDesktop& desktop) {
    json pids = json::array();
    for (const auto& [pid, app] : desktop.apps()) {
        if (sim::listeners(pid, "AXWindowCreated") + sim::listeners(pid, "AXSheetCreated") > 0) {
            pids.push_back(pid);
        }
    }
    return pids;
}

json failures() {
    json counts = json::object();
    if (!sim::instanceRunning()) return counts;
    for (const auto& [pid, count] : Watcher::shared().failures) counts[std::to_string(pid)] = count;
    return counts;
}

// The scenario's keys and the program's: a boolean as stored, any other kind as the scenario
// gave it (the program writes only booleans).
json defaults(const Scenario& scenario) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : scenario.defaults.items()) keys.push_back(key);
    for (const auto& [key, value] : sim::defaultsWrites()) keys.push_back(key);
    json stored = json::object();
    for (const std::string& key : keys) {
        const platform::DefaultsObject object = platform::objectForKey(key);
        if (object.kind == platform::DefaultsObjectKind::boolean) {
            stored[key] = object.boolValue;
        } else if (object.kind == platform::DefaultsObjectKind::other) {
            stored[key] = scenario.defaults[key];
        }
    }
    return stored;
}

// Each call by name, a failed one marked.
json loginItemCalls() {
    json calls = json::array();
    const auto names = sim::loginItemCalls();
    const auto results = sim::loginItemCallResults();
    for (std::size_t i = 0; i < names.size(); ++i) {
        calls.push_back(names[i] + (results[i] ? "" : ": failed"));
    }
    return calls;
}

json launched() {
    json list = json::array();
    for (const sim::Launch& launch : sim::launches()) {
        list.push_back({{"at", roundedTime(launch.time)},
                        {"executable", launch.executable},
                        {"arguments", launch.arguments}});
    }
    return list;
}

json outputLines() {
    std::istringstream output(sim::standardOutput());
    json lines = json::array();
    for (std::string line; std::getline(output, line);) lines.push_back(line);
    return lines;
}

// The arguments after the program path.
std::vector<std::string> instanceArguments() {
    std::vector<std::string> arguments = platform::processArguments();
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return arguments;
}

}  // namespace

const std::vector<std::string>& Report::instanceStarted() {
    instances_.push_back({instanceArguments(), sim::now(), std::nullopt, json::object()});
    return instances_.back().arguments;
}

void Report::instanceEnding() {
    instances_.back().endedAt = sim::now();
    instances_.back().state = instanceState();
}

void Report::unperformed(Unperformed action) {
    unperformed_.push_back(std::move(action));
}

void Report::runEnding(const Scenario& scenario, const ScenarioDesktop& desktop) {
    if (sim::instanceRunning()) instances_.back().state = instanceState();
    desktop_ = {
        {"writes", writes()},
        {"values", values(desktop)},
        {"observed", observed(desktop)},
        {"failures", failures()},
        {"defaults", defaults(scenario)},
        {"loginItem", {{"status", sim::currentLoginItemStatus()}, {"calls", loginItemCalls()}}},
        {"launched", launched()},
        {"openedURLs", sim::openedURLs()},
        {"revealed", sim::revealedFiles()},
        {"prompts", sim::promptsShown()},
        {"stdout", outputLines()},
        {"requests", sim::requestCount()},
    };
}

json Report::build(long leakedHandles) const {
    json report = desktop_;
    json instances = json::array();
    for (const Instance& instance : instances_) {
        json record = instance.state;
        record["arguments"] = instance.arguments;
        record["startedAt"] = roundedTime(instance.startedAt);
        record["endedAt"] = instance.endedAt ? json(roundedTime(*instance.endedAt)) : json(nullptr);
        instances.push_back(record);
    }
    json unperformed = json::array();
    for (const Unperformed& action : unperformed_) {
        unperformed.push_back(
            {{"at", roundedTime(action.at)}, {"action", action.action}, {"why", action.why}});
    }
    report["instances"] = std::move(instances);
    report["unperformed"] = std::move(unperformed);
    report["leakedHandles"] = leakedHandles;
    return report;
}

}  // namespace tarvello::simtool
