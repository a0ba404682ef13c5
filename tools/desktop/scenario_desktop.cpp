/*
 * Carries a parsed scenario out on the simulated desktop. `setUp` applies the settings and starts
 * the listed applications; `apply` then sends each event to the handler for its action's type. The
 * handlers check the event against `apps_` and `running_`, call the simulator and record the
 * outcome. `apps_` keeps an application's entry after it ends, while `running_` holds just the
 * pids still up, so the two must change together. A fault comes back as text that usually starts
 * with the JSON path at fault, and an empty string means success.
 */
#include "desktop/scenario_desktop.h"

#include <algorithm>

#include "platform/sim/accessibility_control.h"
#include "platform/sim/applications_control.h"
#include "platform/sim/bundle_control.h"
#include "platform/sim/defaults_control.h"
#include "platform/sim/login_item_control.h"
#include "platform/sim/overloaded.h"
#include "platform/sim/workspace_control.h"

namespace tarvello::simtool {

using nlohmann::json;
using platform::Pid;
using sim::FieldReader;
using sim::item;
using sim::member;

namespace {

// Splits the codes into those before the last, read back as `first`, and the last one, read back
// as `then`: codes A, B, C give A, B and C, and a single code leaves `first` empty. The list must
// hold at least one code, since both `end() - 1` and `back()` need an element.
sim::RegistrationResults results(const std::vector<platform::AXError>& codes) {
    return {{codes.begin(), codes.end() - 1}, codes.back()};
}

// The application as the desktop brings it up: what the workspace reports of it, its elements,
// its pace and how its observer and its registrations go.
sim::DesktopApplication desktopApplication(const AppSetup& setup) {
    // The values go by position, so their order has to follow that of `sim::DesktopApplication`. A
    // failing observer becomes an error code here, and 0 stands for one that works.
    sim::DesktopApplication app{{setup.pid, setup.bundle, setup.policy, setup.name},
                                setup.accessibility,
                                {setup.latency, setup.busyAfterEvent, setup.refuseUntil},
                                setup.observerFails ? platform::kAXErrorFailure : 0,
                                {},
                                setup.announcedAfter};
    for (const auto& [name, codes] : setup.notifications) app.notifications[name] = results(codes);
    return app;
}

// Booleans, numbers and strings keep their values; anything else is an object of another kind.
sim::DefaultValue defaultValue(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    // Integers become doubles too, so 3 is stored as 3.0. Null, arrays and objects pass all three
    // tests and end as `OtherValue`.
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return value.get<std::string>();
    return sim::OtherValue{};
}

void setUpDefaults(const nlohmann::json& defaults) {
    for (const auto& [key, value] : defaults.items()) sim::setDefault(key, defaultValue(value));
}

std::string pidText(Pid pid) {
    return std::to_string(pid);
}

}  // namespace

// Applies the events back to back in list order, without waiting between them. The first fault
// ends the loop, and a fault from `setUp` means that no event is applied.
std::string ScenarioDesktop::setUpThrough(const Scenario& scenario) {
    std::string error = setUp(scenario);
    for (const Event& event : scenario.events) {
        if (!error.empty()) break;
        error = apply(event);
    }
    return error;
}

// The settings go in before any application starts, so the applications come up on a desktop that
// is already configured. When one cannot start, those before it stay running and the rest are not
// tried.
std::string ScenarioDesktop::setUp(const Scenario& scenario) {
    sim::setTrusted(scenario.permission);
    setUpDefaults(scenario.defaults);
    sim::setLoginItemStatus(scenario.loginItem.status);
    sim::setRegisterFails(scenario.loginItem.failRegister);
    sim::setUnregisterFails(scenario.loginItem.failUnregister);
    sim::setBundlePath(scenario.bundlePath);
    if (scenario.info) sim::setInfoDictionary(*scenario.info);
    for (const AppSetup& setup : scenario.apps) {
        if (std::string error = start(setup, setup.path, sim::Arrival::running); !error.empty()) {
            return error;
        }
    }
    return "";
}

std::string ScenarioDesktop::apply(const Event& event) {
    const std::string path = member(event.path, actionName(event.action));
    // Every lambda has to return `std::string`, as `std::visit` needs one result type; hence the
    // explicit empty strings. The generic lambda takes each action without a handler of its own,
    // so a new action type compiles and does nothing until it gets one here.
    return std::visit(sim::Overloaded{
                          [&](const Launch& a) { return launch(a, path); },
                          [&](const Terminate& a) { return terminate(a.pid, path); },
                          [&](const Activate& a) { return activate(a.pid, path); },
                          [&](const OpenWindow& a) { return open(a, path); },
                          [&](const AddSheet& a) { return sheet(a, path); },
                          [&](const CloseWindow& a) { return close(a, path); },
                          [&](const SetValue& a) { return set(a, path); },
                          [&](const Vanish& a) { return vanish(a.pid, path); },
                          [&](const SetUnresponsive& a) { return unresponsive(a, path); },
                          [&](const Grow& a) { return grow(a, path); },
                          [&](const SetRegistrations& a) { return registrations(a, path); },
                          [](const SetLoginItemService& a) {
                              // Each setting changes only when the event gives it, so an event
                              // with just `failRegister` leaves unregistering as it was.
                              if (a.failRegister) sim::setRegisterFails(*a.failRegister);
                              if (a.failUnregister) sim::setUnregisterFails(*a.failUnregister);
                              return std::string();
                          },
                          [](const SetPermission& a) {
                              sim::setTrusted(a.granted);
                              return std::string();
                          },
                          [](const auto&) { return std::string(); },
                      },
                      event.action);
}

// Also works for an application that has ended, because its entry stays. Pid 120 named Editor
// gives "Editor (120)"; without a name or an entry it is "? (120)".
std::string ScenarioDesktop::appName(Pid pid) const {
    const auto found = apps_.find(pid);
    const bool named = found != apps_.end() && found->second.setup.name;
    return (named ? *found->second.setup.name : "?") + " (" + pidText(pid) + ")";
}

// `path` names the application, or the event that launches it, in a fault.
std::string ScenarioDesktop::start(const AppSetup& setup, const std::string& path,
                                   sim::Arrival arrival) {
    // Tarvello's resync reads every running application every few seconds for up to a day.
    if (running_.size() >= kRunningLimit) {
        // Refused before the simulator is called, so neither the desktop nor the records have
        // changed.
        return path + ": more than " + std::to_string(kRunningLimit) +
               " applications running at once";
    }
    const sim::LoadResult loaded = sim::startApplication(desktopApplication(setup), arrival);
    if (!loaded) return loaded.error;
    // Recorded only once the simulator has accepted the application. A pid used again gets a fresh
    // entry, so its window numbers restart at 0 and the earlier notes on sheets and closed windows
    // are gone.
    apps_[setup.pid] = App{setup, true, sim::windowsOf(setup.pid), {}, {}};
    running_.insert(setup.pid);
    return "";
}

const ScenarioDesktop::App* ScenarioDesktop::runningApp(Pid pid, const std::string& pidPath,
                                                        std::string& error) const {
    const auto found = apps_.find(pid);
    // Finding an entry is not enough, since ended applications keep theirs. On failure `error` is
    // filled and the result is null; on success `error` is left alone.
    if (found != apps_.end() && found->second.running) return &found->second;
    error = pidPath + ": no app " + pidText(pid) + " is running";
    return nullptr;
}

// The window with that number, while it is open.
std::string ScenarioDesktop::window(Pid pid, int number, const std::string& path,
                                    sim::NodePtr& found) const {
    std::string error;
    const App* app = runningApp(pid, member(path, "pid"), error);
    if (!app) return error;
    const std::string at = member(path, "window");
    // Numbers count from 0 in the order the windows were recorded: with two windows, 0 and 1 pass
    // and 2 is refused.
    if (number >= static_cast<int>(app->windows.size())) {
        return at + ": no window " + std::to_string(number) + " in app " + pidText(pid);
    }
    // Closed windows stay in the list so that the later ones keep their numbers, which is why the
    // simulator is asked whether this one is still open. `found` is set before that test, so
    // callers may use it only when the returned text is empty.
    found = app->windows[number];
    const auto open = sim::windowsOf(pid);
    if (std::find(open.begin(), open.end(), found) == open.end()) {
        // Only `close` leaves a note of the event responsible; a window that went another way is
        // reported as just closed.
        const auto closed = app->closedBy.find(number);
        return at + ": window " + std::to_string(number) + " of app " + pidText(pid) +
               " is closed" + (closed == app->closedBy.end() ? "" : " " + closed->second);
    }
    return "";
}

std::string ScenarioDesktop::launch(const Launch& launch, const std::string& path) {
    const AppSetup& app = *launch.app;
    const auto found = apps_.find(app.pid);
    // A pid whose application has ended may be launched again.
    if (found != apps_.end() && found->second.running) {
        return member(path, "pid") + ": app " + pidText(app.pid) + " is running already";
    }
    return start(app, path, sim::Arrival::launched);
}

std::string ScenarioDesktop::end(Pid pid, const std::string& path, sim::Departure departure) {
    std::string error;
    if (!runningApp(pid, path, error)) return error;
    // The entry is marked rather than erased, so `appName` still knows the name. Leaving the pid
    // in `running_` would count it towards the limit and let `set` search it.
    apps_[pid].running = false;
    running_.erase(pid);
    sim::stopApplication(pid, departure);
    return "";
}

std::string ScenarioDesktop::terminate(Pid pid, const std::string& path) {
    return end(pid, path, sim::Departure::quits);
}

std::string ScenarioDesktop::activate(Pid pid, const std::string& path) {
    std::string error;
    if (!runningApp(pid, path, error)) return error;
    sim::activateRunningApplication(pid);
    return "";
}

std::string ScenarioDesktop::open(const OpenWindow& open, const std::string& path) {
    std::string error;
    if (!runningApp(open.pid, member(path, "pid"), error)) return error;
    const sim::LoadResult loaded = sim::openWindow(open.pid, *open.window, open.notify);
    if (!loaded) return loaded.error;
    // The new window takes the next number, closed ones included: after windows 0 and 1 it is 2,
    // even if 0 is closed.
    apps_[open.pid].windows.push_back(loaded.element);
    return "";
}

std::string ScenarioDesktop::sheet(const AddSheet& sheet, const std::string& path) {
    sim::NodePtr target;
    if (std::string error = window(sheet.pid, sheet.window, path, target); !error.empty()) {
        return error;
    }
    const sim::LoadResult added =
        sim::addSheet(target, *sheet.sheet, sheet.alsoWindowCreated, sheet.notify);
    // `window` has already proved that the application is running, so `at` finds its entry. Sheets
    // are kept in the order they were added, which `close` relies on to take the latest first.
    if (added) apps_.at(sheet.pid).sheets[sheet.window].push_back(added.element);
    return added.error;
}

std::string ScenarioDesktop::close(const CloseWindow& close, const std::string& path) {
    sim::NodePtr target;
    if (std::string error = window(close.pid, close.window, path, target); !error.empty()) {
        return error;
    }
    App& app = apps_.at(close.pid);
    // The lookup makes an empty list for a window that never had a sheet, so the reference holds
    // in both branches below.
    std::vector<sim::NodePtr>& sheets = app.sheets[close.window];
    if (close.sheet) {
        if (sheets.empty()) {
            return member(path, "sheet") + ": window " + std::to_string(close.window) + " of app " +
                   pidText(close.pid) + " shows no sheet";
        }
        sim::closeWindow(sheets.back());
        sheets.pop_back();
        return "";
    }
    sim::closeWindow(target);
    // The sheets' records go with their window.
    sheets.clear();
    // Windows are written at the top of their application, so no other goes with this one.
    app.closedBy[close.window] = "by " + path;
    return "";
}

std::string ScenarioDesktop::registrations(const SetRegistrations& set, const std::string& path) {
    std::string error;
    if (!runningApp(set.pid, member(path, "pid"), error)) return error;
    // Only the notifications named in the event are set; the others are not touched.
    for (const auto& [name, codes] : set.notifications) {
        const sim::RegistrationResults given = results(codes);
        sim::setNotificationResults(set.pid, name, given.first, given.then);
    }
    return "";
}

std::string ScenarioDesktop::set(const SetValue& set, const std::string& path) {
    std::vector<Pid> holders;
    for (const Pid pid : running_) {
        // Without a pid every running application is searched, and exactly one may hold the id: if
        // 120 and 130 both do, the event must say which. A given pid that is not running finds no
        // holder and ends in the "no element" fault.
        const bool named = !set.pid || *set.pid == pid;
        if (named && sim::findElement(pid, set.id)) holders.push_back(pid);
    }
    if (holders.empty()) {
        const std::string where = set.pid ? "app " + pidText(*set.pid) : "any running app";
        return member(path, "id") + ": no element \"" + set.id + "\" in " + where;
    }
    if (holders.size() > 1) {
        return member(path, "id") + ": \"" + set.id + "\" is in apps " + pidText(holders[0]) +
               " and " + pidText(holders[1]) + "; give the pid";
    }
    sim::setValue(sim::findElement(holders[0], set.id), set.value);
    return "";
}

// Gone without a word: the workspace forgets it, and nothing tells the program.
std::string ScenarioDesktop::vanish(Pid pid, const std::string& path) {
    return end(pid, path, sim::Departure::vanishes);
}

std::string ScenarioDesktop::unresponsive(const SetUnresponsive& set, const std::string& path) {
    std::string error;
    if (!runningApp(set.pid, member(path, "pid"), error)) return error;
    sim::setUnresponsive(set.pid, set.value);
    return "";
}

std::string ScenarioDesktop::grow(const Grow& grow, const std::string& path) {
    std::string error;
    if (!runningApp(grow.pid, member(path, "pid"), error)) return error;
    const sim::NodePtr parent = sim::findElement(grow.pid, grow.id);
    if (!parent) {
        return member(path, "id") + ": no element \"" + grow.id + "\" in app " + pidText(grow.pid);
    }
    // The path of the children goes along so that a fault in the new elements can be placed in the
    // scenario.
    return sim::appendChildren(parent, grow.children, member(path, "children")).error;
}

}  // namespace tarvello::simtool
