// The platform contract's driver for the simulated desktop: virtual time and the sims' controls.

#include <nlohmann/json.hpp>

#include "contract_support.h"
#include "platform/bundle.h"
#include "platform/process.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/applications_control.h"
#include "platform/sim/defaults_control.h"
#include "platform/sim/process_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/ui_control.h"
#include "platform/sim/workspace_control.h"
#include "platform/sim/world.h"

namespace tarvello::contract {

namespace {

// Virtual time moves in steps this small while a test waits for something.
constexpr double kStep = 0.001;
constexpr const char* kHelperPath = "/Applications/Contract Helper.app";
constexpr const char* kHelperName = "Contract Helper";

platform::Pid nextHelperPid = 5100;

// The helper's window as AppKit shows it: a standard window holding a scroll view whose
// horizontal scroll bar is both its attribute and its child.
const nlohmann::json& helperElements() {
    static const nlohmann::json elements = nlohmann::json::parse(R"({
      "windows": [{
        "role": "AXWindow", "subrole": "AXStandardWindow",
        "children": [{
          "role": "AXScrollArea", "horizontalScrollBar": "#bar",
          "children": [{"role": "AXGroup"},
                       {"id": "bar", "role": "AXScrollBar",
                        "orientation": "AXHorizontalOrientation", "value": 0.0}]
        }]
      }]
    })");
    return elements;
}

}  // namespace

// The desktop of the running contract test.
std::optional<sim::World>& testWorld() {
    static std::optional<sim::World> world;
    return world;
}

void beginTest() {
    testWorld().emplace();
    // The program under test is itself an application on the desktop.
    sim::setRunningApplications(
        {{platform::currentPid(), platform::mainBundlePath(), 0, std::string("Tarvello")}});
    sim::setTranslations({{kTranslatedKey, kTranslation}});
}

void endTest() {
    testWorld().reset();
}

double now() {
    return sim::now();
}

bool runMainUntil(const std::function<bool()>& done, double timeout) {
    const double deadline = sim::now() + timeout;
    while (!done()) {
        if (sim::now() >= deadline) return false;
        sim::runFor(kStep);
    }
    return true;
}

void runMainFor(double seconds) {
    sim::runFor(seconds);
}

void occupyFor(double seconds) {
    sim::advanceClock(seconds);
}

double schedulingSlack() {
    return 1e-6;
}

double timerTolerance() {
    return 0.0;
}

std::string flushedOutputOf(const std::function<void()>& write) {
    const std::size_t before = sim::flushedStandardOutput().size();
    write();
    return sim::flushedStandardOutput().substr(before);
}

std::string throwawayKey(const std::string& name) {
    return "contract." + name;
}

void storeDefault(const std::string& key, const DefaultValue& value) {
    std::visit(
        [&key](const auto& object) {
            if constexpr (std::is_same_v<std::decay_t<decltype(object)>, long long>) {
                sim::setDefault(key, sim::DefaultValue(static_cast<double>(object)));
            } else {
                sim::setDefault(key, sim::DefaultValue(object));
            }
        },
        value);
}

Helper launchHelper() {
    const Helper helper{nextHelperPid++, kHelperPath, kHelperName};
    sim::DesktopApplication application;
    application.record = {helper.pid, helper.bundlePath, 0, helper.name};
    application.accessibility = helperElements();
    const sim::LoadResult loaded = sim::startApplication(application);
    EXPECT_TRUE(loaded) << loaded.error;
    return helper;
}

void activateHelper(const Helper& helper) {
    sim::activateRunningApplication(helper.pid);
}

void quitHelper(const Helper& helper) {
    sim::stopApplication(helper.pid, sim::Departure::quits);
}

std::optional<int> permissionPromptsShown() {
    return sim::promptsShown();
}

bool requireAccessibilityPermission() {
    sim::setTrusted(true);
    return platform::isProcessTrusted();
}

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A row as the simulated menu prints it: "✓ " or two spaces before a switch, "---" for a
// separator, the shortcut after two spaces.
MenuRow parseRow(std::string row, const ui::View& content) {
    if (row == "---") return {"", true, false, false, ""};
    MenuRow parsed;
    if (startsWith(row, "✓ ")) {
        parsed.checked = true;
        row.erase(0, std::string("✓ ").size());
    } else if (startsWith(row, "  ")) {
        row.erase(0, 2);
    }
    const std::size_t shortcut = row.rfind("  ");
    if (shortcut != std::string::npos) {
        parsed.keyEquivalent = row.substr(shortcut + 2);
        row.erase(shortcut);
    }
    parsed.title = row;
    // Only what the user can choose is enabled.
    parsed.enabled = sim::findControl(content, row, {}) != nullptr;
    return parsed;
}

bool clickable(ui::ViewKind kind) {
    using ui::ViewKind;
    return kind == ViewKind::button || kind == ViewKind::toggle || kind == ViewKind::link ||
           kind == ViewKind::disclosureGroup;
}

void collect(const ui::View& view, const std::set<std::string>& openGroups,
             WindowContents& contents) {
    using ui::ViewKind;
    if (clickable(view.kind)) contents.controls.push_back(sim::controlTitle(view));
    if (view.kind == ViewKind::text || view.kind == ViewKind::label)
        contents.texts.push_back(platform::plainText(view.text));
    if (view.kind == ViewKind::disclosureGroup) {
        collect(view.children[0], openGroups, contents);
        if (sim::groupOpen(view, openGroups)) collect(view.children[1], openGroups, contents);
        return;
    }
    for (const ui::View& child : view.children) collect(child, openGroups, contents);
}

}  // namespace

std::vector<MenuRow> renderMenu(const ui::View& content) {
    std::vector<MenuRow> rows;
    for (const std::string& row : sim::renderMenu(content)) rows.push_back(parseRow(row, content));
    return rows;
}

WindowContents inspectWindow(const std::string& title) {
    WindowContents contents;
    for (const auto& window : sim::windows()) {
        if (window->title != title || !window->content) continue;
        contents.found = true;
        collect(*window->content, window->openGroups, contents);
    }
    return contents;
}

bool clickControl(const std::string& windowTitle, const std::string& control) {
    for (const auto& window : sim::windows()) {
        if (window->title == windowTitle && sim::click(*window, control)) return true;
    }
    return false;
}

}  // namespace tarvello::contract
