#pragma once

// A scenario: the simulated desktop at the start of a run and what happens on it, in virtual
// time. Read from JSON (docs/simulator.md describes the format); every fault is reported with
// the JSON path where it sits.

#include <cstddef>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/accessibility.h"
#include "platform/bundle.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/json_reader.h"

namespace tarvello::simtool {

// Far beyond a scenario of a million events.
inline constexpr std::size_t kMaxScenarioBytes = 64u << 20;
// The longest virtual time a scenario may name: a run's cost follows its timers, not its events.
inline constexpr double kLongestTime = 86400.0;
// A file holds at most this many JSON values (each number, string, boolean, null, array and
// object), so that its document fits in memory whatever it holds; a million events need three
// or four million.
inline constexpr std::size_t kValueLimit = 4'000'000;
// At most this many events, each notification a `notify` list delivers counted as one more:
// each stays in memory for the whole run, with what the run makes of it.
inline constexpr std::size_t kEventLimit = 1'000'000;
// At most this many arguments, and keys in `defaults` and in `bundle.info` each: the run copies
// them into every instance and the report. Real ones are a handful.
inline constexpr std::size_t kListLimit = 1000;
// The most applications running at once: the program reads them all at every 3 s resync, so a
// day's run costs this many times the day's resyncs. A Mac runs a few dozen.
inline constexpr std::size_t kRunningLimit = 1000;
// The most accessibility requests a run makes: each check reads every window of its
// application, as the program must, so k windows open in one cost about k² requests, and a run
// past this many stops instead of running for minutes. The only limit met during the run.
inline constexpr std::size_t kRequestLimit = 10'000'000;

// Notification name → the codes of successive registrations, the last one repeating.
using Registrations = std::map<std::string, std::vector<platform::AXError>>;

// A running application, at the start or launched later.
struct AppSetup {
    platform::Pid pid = 0;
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
    // Seconds after its launch at which the workspace tells of it; only for a launched one.
    double announcedAfter = 0.0;
    // Notification name → what registering it gives: the codes of successive registrations,
    // the last one for every later registration as well.
    Registrations notifications;
    // The application in the element format of tests/data/README.md: windows, errors, unresponsive.
    sim::ApplicationTree accessibility;
    std::string path;  // where it sits in the scenario, e.g. "apps[0]"
};

// The actions of events; a window is named by its number in its application (see the format).
// Applications and trees are shared and never changed: most events are small, and a launch or
// a window would make every one as large.
struct Launch {
    std::shared_ptr<const AppSetup> app;
};
struct Terminate {
    platform::Pid pid = 0;
};
struct Activate {
    platform::Pid pid = 0;
};
// The notifications a new window or sheet is announced by, when the scenario names them.
using Notify = std::optional<std::vector<std::string>>;
struct OpenWindow {
    platform::Pid pid = 0;
    std::shared_ptr<const sim::ElementTree> window;
    Notify notify;
};
struct AddSheet {
    platform::Pid pid = 0;
    int window = 0;
    std::shared_ptr<const sim::ElementTree> sheet;
    bool alsoWindowCreated = false;
    Notify notify;
};
// The window, or only the sheet it shows.
struct CloseWindow {
    platform::Pid pid = 0;
    int window = 0;
    bool sheet = false;
};
struct SetValue {
    std::optional<platform::Pid> pid;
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
    platform::Pid pid = 0;
};
struct SetUnresponsive {
    platform::Pid pid = 0;
    bool value = false;
};
// Content that arrives after its window: children appended to the element with the id.
struct Grow {
    platform::Pid pid = 0;
    std::string id;
    std::vector<sim::ElementTree> children;
};

// From now on, registering the named notifications with the application gives these codes.
struct SetRegistrations {
    platform::Pid pid = 0;
    Registrations notifications;
};
// From now on, the system's login item service registers or unregisters, or refuses to.
struct SetLoginItemService {
    std::optional<bool> failRegister;
    std::optional<bool> failUnregister;
};

using Action = std::variant<Launch, Terminate, Activate, OpenWindow, AddSheet, CloseWindow,
                            SetValue, SetPermission, ChooseMenuItem, ClickControl, CloseHelp,
                            Vanish, SetUnresponsive, Grow, SetRegistrations, SetLoginItemService>;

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
// The same from the scenario's text; the error may be "not valid JSON: …", or for a capture (an
// application object) a pointer to --explain.
ParsedScenario readScenario(const std::string& text);

// A scenario's text, read with the limits a file from anyone needs: what the file is, and how
// large.
struct Source {
    std::string name;  // as messages name it
    std::string text;
    std::string error;  // why there is no text: "NAME: what is wrong"
};
Source readScenarioFile(const std::string& path);
Source readScenarioStream(std::istream& in, const std::string& name);

// The document of a text from anyone: nullopt with `error` set to "not valid JSON: …" or
// "PATH: what is wrong" for a key given twice, nesting beyond kNestingLimit or a number beyond
// range.
std::optional<nlohmann::json> parseScenarioText(const std::string& text, std::string& error);

// What a document is, told by its keys at the top; the run and --explain decide alike. A
// report has "instances"; a scenario has "apps", "events", "permission", "arguments",
// "defaults", "loginItem" or "until", or a "bundle" object; a capture has "windows",
// "unresponsive", "pid", "policy", "errors" or "capture", or a "bundle" path or null; anything
// else is one window's element tree, and {} is nothing.
enum class DocumentKind { nothing, report, scenario, capture, elementTree };
struct DocumentKindFound {
    DocumentKind kind = DocumentKind::nothing;
    std::string key;  // the key that told, "" when none did (an element tree without "role")
};
DocumentKindFound documentKind(const nlohmann::json& document);

// The parts of the reader that its source files share.
// A pid: a whole number that fits a process identifier, and not the simulated Tarvello's own
// where the program runs.
std::optional<platform::Pid> readPid(sim::FieldReader& reader, const nlohmann::json& value,
                                     const std::string& path, bool programRuns = true);
// A number of seconds from 0 to kLongestTime.
void readSeconds(sim::FieldReader& reader, const nlohmann::json& object, const char* key,
                 const std::string& path, double& out);
// An activation policy, 0 to 2, at object.policy.
void readPolicy(sim::FieldReader& reader, const nlohmann::json& object, const std::string& path,
                int& out);
// Used for `apps` entries and `launch` actions alike.
AppSetup parseApp(sim::FieldReader& reader, const nlohmann::json& value, const std::string& path);
// What registering each notification gives, at object.notifications or in the object itself.
void readRegistrations(sim::FieldReader& reader, const nlohmann::json& object,
                       const std::string& path, Registrations& out);
// One event object, `at` and its one action.
Event parseEvent(sim::FieldReader& reader, const nlohmann::json& value, const std::string& path);

}  // namespace tarvello::simtool
