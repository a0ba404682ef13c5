#pragma once

// A scenario: the simulated desktop at the start of a run and what happens on it, in virtual
// time. Read from JSON (docs/simulator.md describes the format); every fault is reported with
// the JSON path where it sits.

#include <map>
#include <memory>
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
    // Seconds each request takes; of silence after each window or sheet it opens; after its
    // start during which it refuses registrations.
    double latency = 0.0;
    double busyAfterEvent = 0.0;
    double refuseUntil = 0.0;
    // Notification name → what registering it gives.
    std::map<std::string, platform::AXError> notifications;
    // The application in the element format of tests/data/README.md: windows, errors, unresponsive.
    nlohmann::json accessibility = nlohmann::json::object();
    std::string path;  // where it sits in the scenario, e.g. "apps[0]"
};

// The actions of events; a window is named by its number in its application (see the format).
// Shared and never changed: most events are small, and a launch would make every one as large.
struct Launch {
    std::shared_ptr<const AppSetup> app;
};
struct Terminate {
    Pid pid = 0;
};
struct Activate {
    Pid pid = 0;
};
// The notifications a new window or sheet is announced by, when the scenario names them.
using Notify = std::optional<std::vector<std::string>>;
struct OpenWindow {
    Pid pid = 0;
    nlohmann::json window;
    Notify notify;
};
struct AddSheet {
    Pid pid = 0;
    int window = 0;
    nlohmann::json sheet;
    bool alsoWindowCreated = false;
    Notify notify;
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
// The application quits without a termination notification; its pid may go to a new one.
struct Vanish {
    Pid pid = 0;
};
struct SetUnresponsive {
    Pid pid = 0;
    bool value = false;
};
// Content that arrives after its window: children appended to the element with the id.
struct Grow {
    Pid pid = 0;
    std::string id;
    nlohmann::json children;
};

using Action = std::variant<Launch, Terminate, Activate, OpenWindow, AddSheet, CloseWindow,
                            SetValue, SetPermission, ChooseMenuItem, ClickControl, CloseHelp,
                            Vanish, SetUnresponsive, Grow>;

struct Event {
    double at = 0.0;
    Action action = CloseHelp{};  // a launch always has its application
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
// The same from the scenario's text; each event is read as the text is parsed, so a long list
// of events is never held as a document as well. The error may be "not valid JSON: …".
ParsedScenario readScenario(const std::string& text);

}  // namespace tarvello::runner
