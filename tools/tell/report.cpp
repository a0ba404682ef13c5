/*
 * Collects the journal of a run and the state at its end into one JSON report. take() adds an
 * entry to the list or counter for its kind and passes it on to shown_, which supplies the menu
 * and the help window. An instance's state is read from programSnapshot() and shown_ when it ends,
 * or in runEnding() if the program is still there. build() comes last, since it starts from the
 * desktop state that runEnding() stored.
 */
#include "tell/report.h"

#include <sstream>

#include "main/sim/program_snapshot.h"
#include "platform/defaults.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/login_item_control.h"
#include "platform/sim/overloaded.h"
#include "words/numbers.h"

namespace tarvello::simtool {

using nlohmann::json;

namespace {

json helpState(const ShownState& shown) {
    const auto& window = shown.helpWindow();
    // null means there is no help window; one that exists but is hidden is an object with visible
    // false.
    if (!window) return nullptr;
    return {{"visible", window->visible}, {"text", window->lines}};
}

// What the instance shows and holds, while its objects exist.
json instanceState(const ProgramSnapshot& program, const ShownState& shown) {
    // Without a menu its keys stay, filled from a default MenuShown, so iconOpacity and menu are
    // there in either case.
    const sim::MenuShown menu = shown.menu().value_or(sim::MenuShown{});
    return {
        {"trusted", program.trusted},
        {"enabled", program.enabled},
        {"launchAtLogin", program.launchAtLogin},
        {"fixedCount", program.fixedCount},
        {"status", program.status},
        {"iconOpacity", menu.iconOpacity},
        {"menu", menu.rows},
        {"help", helpState(shown)},
    };
}

// By pid, then id: the number an element holds, null for anything else.
json values(const ScenarioDesktop& desktop) {
    json byPid = json::object();
    for (const auto& [pid, app] : desktop.apps()) {
        if (!app.running) continue;
        json ids = json::object();
        for (const std::string& id : sim::elementIds(pid)) {
            const auto value = sim::numberValue(sim::findElement(pid, id));
            ids[id] = value ? json(*value) : json(nullptr);
        }
        // An application without elements gets no key at all, unlike an element without a number,
        // which gets null.
        if (!ids.empty()) byPid[std::to_string(pid)] = ids;
    }
    return byPid;
}

json observed(const ScenarioDesktop& desktop) {
    json pids = json::array();
    for (const auto& [pid, app] : desktop.apps()) {
        // One listener for either notification is enough, and app.running plays no part here,
        // unlike in values().
        if (sim::listeners(pid, "AXWindowCreated") + sim::listeners(pid, "AXSheetCreated") > 0) {
            pids.push_back(pid);
        }
    }
    return pids;
}

json failures(const std::optional<ProgramSnapshot>& program) {
    json counts = json::object();
    if (!program) return counts;
    for (const auto& [pid, count] : program->failures) counts[std::to_string(pid)] = count;
    return counts;
}

// The scenario's keys and the program's: a boolean as stored, any other kind as the scenario
// gave it (the program writes only booleans).
json defaults(const Scenario& scenario, const std::vector<std::string>& written) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : scenario.defaults.items()) keys.push_back(key);
    // A key may come from both sides; its second turn writes the same value to the same place, so
    // duplicates need no removal.
    keys.insert(keys.end(), written.begin(), written.end());
    json stored = json::object();
    for (const std::string& key : keys) {
        const platform::DefaultsObject object = platform::objectForKey(key);
        if (object.kind == platform::DefaultsObjectKind::boolean) {
            stored[key] = object.boolValue;
        } else if (object.kind == platform::DefaultsObjectKind::other) {
            // The lookup in a const document needs the key to be there, which holds only while
            // values of other kinds come from the scenario alone.
            stored[key] = scenario.defaults[key];
        }
    }
    return stored;
}

json outputLines(const std::string& output) {
    // The output was joined before it is cut here, so a line written in two pieces stays one. A
    // final newline adds no empty line: "a\nb\n" gives two entries.
    std::istringstream in(output);
    json lines = json::array();
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

void Report::take(const sim::JournalEntry& entry) {
    const double at = entry.time;
    std::visit(
        sim::Overloaded{
            [this, at](const sim::InstanceStarted& started) {
                // endedAt starts unset and the state as an empty object, which is what build()
                // works from if no snapshot is ever taken.
                instances_.push_back({started.arguments, at, std::nullopt, json::object()});
            },
            [this, at](const sim::InstanceEnding&) { instanceEnding(at); },
            [this, at](const sim::Unperformed& action) {
                unperformed_.push_back(
                    {{"at", roundedTime(at)}, {"action", action.action}, {"why", action.why}});
            },
            [this, at](const sim::Write& write) {
                writes_.push_back({{"at", roundedTime(at)},
                                   {"pid", write.pid},
                                   {"element", write.element},
                                   {"value", write.value},
                                   {"result", write.result}});
            },
            [this, at](const sim::LaunchProcessCall& launch) {
                launched_.push_back({{"at", roundedTime(at)},
                                     {"executable", launch.executable},
                                     {"arguments", launch.arguments}});
            },
            // Each call by name, a failed one marked.
            [this](const sim::LoginItemCall& call) {
                loginItemCalls_.push_back(call.operation + (call.succeeded ? "" : ": failed"));
            },
            [this](const sim::DefaultsWrite& write) { defaultsWritten_.push_back(write.key); },
            [this](const sim::URLOpened& opened) { openedURLs_.push_back(opened.url); },
            [this](const sim::FilesRevealed& revealed) { revealed_.push_back(revealed.paths); },
            [this](const sim::Output& output) { output_ += output.text; },
            [this](const sim::Prompt&) { ++prompts_; },
            [this](const sim::Request&) { ++requests_; },
            [](const auto&) {},
        },
        entry.what);
    // Comes after the visit, so instanceEnding() reads the menu and the help window as they stood
    // before the ending entry.
    shown_.take(entry);
}

void Report::instanceEnding(double at) {
    // back() needs an InstanceStarted entry to have come first.
    instances_.back().endedAt = at;
    if (const auto program = programSnapshot()) {
        instances_.back().state = instanceState(*program, shown_);
    }
}

void Report::runEnding(const Scenario& scenario, const ScenarioDesktop& desktop) {
    const auto program = programSnapshot();
    // Covers an instance that reaches the end of the run without ending: its endedAt stays unset,
    // and build() gives null for it.
    if (program) instances_.back().state = instanceState(*program, shown_);
    // Lists and counters are copied as they stand, so a write or request taken later does not
    // reach the report; instances_ and unperformed_ are read in build() and may still grow.
    desktop_ = {
        {"writes", writes_},
        {"values", values(desktop)},
        {"observed", observed(desktop)},
        {"failures", failures(program)},
        {"defaults", defaults(scenario, defaultsWritten_)},
        {"loginItem", {{"status", sim::currentLoginItemStatus()}, {"calls", loginItemCalls_}}},
        {"launched", launched_},
        {"openedURLs", openedURLs_},
        {"revealed", revealed_},
        {"prompts", prompts_},
        {"stdout", outputLines(output_)},
        {"requests", requests_},
    };
}

json Report::build(long leakedHandles) const {
    json report = desktop_;
    json instances = json::array();
    for (const Instance& instance : instances_) {
        // The state is the base and the three keys below are added to it, so they would replace
        // keys of the same name.
        json record = instance.state;
        record["arguments"] = instance.arguments;
        record["startedAt"] = roundedTime(instance.startedAt);
        record["endedAt"] = instance.endedAt ? json(roundedTime(*instance.endedAt)) : json(nullptr);
        instances.push_back(record);
    }
    report["instances"] = std::move(instances);
    report["unperformed"] = unperformed_;
    report["leakedHandles"] = leakedHandles;
    return report;
}

}  // namespace tarvello::simtool
