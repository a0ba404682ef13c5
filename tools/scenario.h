#pragma once

// A scenario: the simulated desktop at the start of a run and what happens on it, in virtual
// time. Read from JSON (docs/simulator.md describes the format); every fault is reported with
// the JSON path where it sits.

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/accessibility.h"
#include "platform/bundle.h"

namespace tarvello::runner {

using platform::Pid;

// A running application, at the start or launched later.
struct AppSetup {
    Pid pid = 0;
    std::optional<std::string> name;
    std::optional<std::string> bundle;
    int policy = 0;
    bool observerFails = false;
    bool unresponsive = false;
    // Notification name → what registering it gives.
    std::map<std::string, platform::AXError> notifications;
    // The application in the element format of tests/data/README.md: windows, errors, unresponsive.
    nlohmann::json accessibility = nlohmann::json::object();
    std::string path;  // where it sits in the scenario, e.g. "apps[0]"
};

// The actions of events; a window is named by its number in its application (see the format).
struct Launch {
    AppSetup app;
};
struct Terminate {
    Pid pid = 0;
};
struct Activate {
    Pid pid = 0;
};
struct OpenWindow {
    Pid pid = 0;
    nlohmann::json window;
};
struct AddSheet {
    Pid pid = 0;
    int window = 0;
    nlohmann::json sheet;
    bool alsoWindowCreated = false;
};
struct CloseWindow {
    Pid pid = 0;
    int window = 0;
};
struct SetValue {
    std::optional<Pid> pid;
    std::string id;
    double value = 0.0;
};
struct SetPermission {
    bool granted = false;
};
struct ChooseMenuItem {
    std::string text;
};
struct ClickControl {
    std::string text;
};
struct CloseHelp {};

using Action = std::variant<Launch, Terminate, Activate, OpenWindow, AddSheet, CloseWindow,
                            SetValue, SetPermission, ChooseMenuItem, ClickControl, CloseHelp>;

struct Event {
    double at = 0.0;
    Action action;
    std::string path;  // e.g. "events[3]"; the action's fields sit below path.<action name>
};

// The key that names the action in the scenario, e.g. "sheet".
const char* actionName(const Action& action);

struct LoginItemSetup {
    int status = 0;
    bool failRegister = false;
    bool failUnregister = false;
};

struct Scenario {
    bool permission = false;
    std::vector<std::string> arguments;
    nlohmann::json defaults = nlohmann::json::object();
    LoginItemSetup loginItem;
    std::string bundlePath = "/Applications/Tarvello.app";
    // Set only when the scenario gives `bundle.info`; nullopt inside: no dictionary at all.
    std::optional<std::optional<platform::InfoDictionary>> info;
    std::vector<AppSetup> apps;
    std::vector<Event> events;  // in time order; events at the same time keep their order
    double until = 0.0;
};

struct ParsedScenario {
    Scenario scenario;
    std::string error;  // "JSON.PATH: what is wrong", empty when the scenario is sound
};

ParsedScenario parseScenario(const nlohmann::json& document);

}  // namespace tarvello::runner
