#pragma once

// The simulated desktop a scenario describes: the world at the start and each change an event
// makes to it. The dry run that finds a scenario's faults before anything runs and the run
// itself go through this same code, so they cannot disagree about what is there.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/accessibility_control.h"
#include "platform/sim/applications_control.h"
#include "read/scenario.h"

namespace tarvello::simtool {

class ScenarioDesktop {
  public:
    struct App {
        AppSetup setup;
        bool running = true;
        // By number: the application's windows at its start, then each one it opened.
        std::vector<sim::NodePtr> windows;
        // Window number → the event that closed it, for the events that name it later.
        std::map<int, std::string> closedBy;
        // Window number → the sheets it shows, the last shown last.
        std::map<int, std::vector<sim::NodePtr>> sheets;
    };

    // Puts the scenario's start into the simulated world; "" or the fault.
    std::string setUp(const Scenario& scenario);
    // The change the event's action makes to the desktop: "" or the fault, at a JSON path
    // below the event. Actions of the user in Tarvello's own menu and window are not changes
    // of the desktop and are left alone here.
    std::string apply(const Event& event);
    // The start, then every event's change in time order, up to the first fault.
    std::string setUpThrough(const Scenario& scenario);

    // Every application the scenario has named so far, running or not.
    const std::map<platform::Pid, App>& apps() const { return apps_; }
    // "TextEdit (431)", or "? (431)" for an application without a name.
    std::string appName(platform::Pid pid) const;

  private:
    // `path` names the application, or the event that launches it, in a fault.
    std::string start(const AppSetup& setup, const std::string& path, sim::Arrival arrival);
    const App* runningApp(platform::Pid pid, const std::string& pidPath, std::string& error) const;
    std::string window(platform::Pid pid, int number, const std::string& path,
                       sim::NodePtr& found) const;
    std::string launch(const Launch& launch, const std::string& path);
    // The application ends, as the departure says.
    std::string end(platform::Pid pid, const std::string& path, sim::Departure departure);
    std::string terminate(platform::Pid pid, const std::string& path);
    std::string activate(platform::Pid pid, const std::string& path);
    std::string open(const OpenWindow& open, const std::string& path);
    std::string sheet(const AddSheet& sheet, const std::string& path);
    std::string close(const CloseWindow& close, const std::string& path);
    std::string set(const SetValue& set, const std::string& path);
    std::string vanish(platform::Pid pid, const std::string& path);
    std::string unresponsive(const SetUnresponsive& set, const std::string& path);
    std::string grow(const Grow& grow, const std::string& path);
    std::string registrations(const SetRegistrations& set, const std::string& path);

    std::map<platform::Pid, App> apps_;
    std::set<platform::Pid> running_;
};

}  // namespace tarvello::simtool
