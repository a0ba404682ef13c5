// Reading a scenario's events: the time and the one action of each.

#include <array>
#include <limits>

#include "platform/sim/accessibility_json.h"
#include "read/scenario.h"

namespace tarvello::simtool {

using nlohmann::json;
using platform::Pid;
using sim::FieldReader;
using sim::item;
using sim::member;

namespace {

// Turns one JSON event into an Event: parseEvent sorts the keys, reads the time and passes the
// single action's value to parseAction, which picks the function for that name. Those functions
// report faults to the shared FieldReader and still return an action, filled as far as they got,
// so a result means something only while the reader has no fault. The same table of names decides
// which keys parseEvent accepts, fills its message about a missing action, and lets actionName
// turn an action back into its key by position.
constexpr std::array<const char*, 16> kActions = {
    "launch",       "terminate",  "activate",      "open",      "sheet",     "close",
    "set",          "permission", "menu",          "click",     "closeHelp", "vanish",
    "unresponsive", "grow",       "registrations", "loginItem",
};
// One name per alternative of Action, in its order.
static_assert(kActions.size() == std::variant_size_v<Action>);

// Gives 0 when readPid finds no pid, the same value the actions' pid fields start with.
Pid pidOf(FieldReader& reader, const json& value, const std::string& path) {
    return readPid(reader, value, path).value_or(0);
}

// A window of an application: its number there.
int windowNumber(FieldReader& reader, const json& object, const std::string& path) {
    // The upper bound is the largest int, so the cast below cannot lose digits. The lookup of
    // "window" needs the key to be there; both callers get past fields() with it required first.
    constexpr int max = std::numeric_limits<int>::max();
    const auto number = reader.integer(object["window"], member(path, "window"), 0, max,
                                       "a window number from 0 to " + std::to_string(max));
    return static_cast<int>(number.value_or(0));
}

// Has to run before a caller indexes the object: on a const json, operator[] with a missing key is
// undefined behaviour, not null. On false the caller returns its action with the defaults. A key
// that may be left out stands in `known` alone, and the caller must then test for it or use a
// reader call that takes the key's name.
bool fields(FieldReader& reader, const json& value, const std::string& path,
            std::initializer_list<const char*> known, std::initializer_list<const char*> required) {
    if (!reader.object(value, path, known)) return false;
    for (const char* key : required) {
        if (!reader.require(value, key, path)) return false;
    }
    return true;
}

// The notifications that announce a new window or sheet, when the event names them.
Notify notify(FieldReader& reader, const json& object, const std::string& path) {
    // No key and an empty list are different results: without "notify" this is nullopt, while
    // "notify": [] gives a list with no names.
    if (!object.contains("notify")) return std::nullopt;
    const json& list = object["notify"];
    const std::string at = member(path, "notify");
    if (!list.is_array()) {
        reader.fail(at, "expected an array of notification names");
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // An element that is not a string compares unequal to both names, so a number or null is
        // refused here and the get below cannot throw. A name given twice is kept twice.
        if (list[i] != "AXWindowCreated" && list[i] != "AXSheetCreated") {
            reader.fail(item(at, i), R"(expected "AXWindowCreated" or "AXSheetCreated")");
            return std::nullopt;
        }
        names.push_back(list[i].get<std::string>());
    }
    return names;
}

// Null once any fault is noted, so no tree is built for a scenario that is already refused;
// whoever takes the pointer must check the reader first.
std::shared_ptr<const sim::ElementTree> tree(FieldReader& reader, const json& value,
                                             const std::string& path) {
    if (!reader.ok()) return nullptr;
    return std::make_shared<const sim::ElementTree>(sim::readElement(reader, value, path));
}

Action openWindow(FieldReader& reader, const json& value, const std::string& path) {
    OpenWindow open;
    if (!fields(reader, value, path, {"pid", "window", "notify"}, {"pid", "window"})) return open;
    open.pid = pidOf(reader, value["pid"], member(path, "pid"));
    open.window = tree(reader, value["window"], member(path, "window"));
    open.notify = notify(reader, value, path);
    return open;
}

// Here "window" is the number of an existing window, whereas in an "open" action the same key
// holds the new window's element tree.
Action addSheet(FieldReader& reader, const json& value, const std::string& path) {
    AddSheet sheet;
    if (!fields(reader, value, path, {"pid", "window", "sheet", "alsoWindowCreated", "notify"},
                {"pid", "window", "sheet"})) {
        return sheet;
    }
    sheet.pid = pidOf(reader, value["pid"], member(path, "pid"));
    sheet.window = windowNumber(reader, value, path);
    sheet.sheet = tree(reader, value["sheet"], member(path, "sheet"));
    reader.boolean(value, "alsoWindowCreated", path, sheet.alsoWindowCreated);
    sheet.notify = notify(reader, value, path);
    return sheet;
}

Action setUnresponsive(FieldReader& reader, const json& value, const std::string& path) {
    SetUnresponsive set;
    if (!fields(reader, value, path, {"pid", "value"}, {"pid", "value"})) return set;
    set.pid = pidOf(reader, value["pid"], member(path, "pid"));
    reader.boolean(value, "value", path, set.value);
    return set;
}

Action grow(FieldReader& reader, const json& value, const std::string& path) {
    Grow grow;
    if (!fields(reader, value, path, {"pid", "id", "children"}, {"pid", "id", "children"})) {
        return grow;
    }
    grow.pid = pidOf(reader, value["pid"], member(path, "pid"));
    reader.string(value, "id", path, grow.id);
    const std::string at = member(path, "children");
    // Both steps ask ok() first: an earlier fault skips the type check, and a value that is not an
    // array never reaches readElements.
    if (reader.ok() && !value["children"].is_array()) {
        reader.fail(at, "expected an array of elements");
    }
    if (reader.ok()) grow.children = sim::readElements(reader, value["children"], at);
    return grow;
}

Action closeWindow(FieldReader& reader, const json& value, const std::string& path) {
    CloseWindow close;
    if (!fields(reader, value, path, {"pid", "window", "sheet"}, {"pid", "window"})) return close;
    close.pid = pidOf(reader, value["pid"], member(path, "pid"));
    close.window = windowNumber(reader, value, path);
    reader.boolean(value, "sheet", path, close.sheet);
    return close;
}

Action setRegistrations(FieldReader& reader, const json& value, const std::string& path) {
    SetRegistrations set;
    if (!fields(reader, value, path, {"pid", "notifications"}, {"pid", "notifications"})) {
        return set;
    }
    set.pid = pidOf(reader, value["pid"], member(path, "pid"));
    readRegistrations(reader, value["notifications"], member(path, "notifications"),
                      set.notifications);
    return set;
}

// No key is required, and each is read only if present, so that nullopt stays distinct from false:
// {"failRegister": false} sets failRegister to false and leaves failUnregister unset.
Action setLoginItemService(FieldReader& reader, const json& value, const std::string& path) {
    SetLoginItemService set;
    if (!fields(reader, value, path, {"failRegister", "failUnregister"}, {})) return set;
    if (value.contains("failRegister")) {
        set.failRegister = reader.boolean(value["failRegister"], member(path, "failRegister"));
    }
    if (value.contains("failUnregister")) {
        set.failUnregister =
            reader.boolean(value["failUnregister"], member(path, "failUnregister"));
    }
    return set;
}

Action setValue(FieldReader& reader, const json& value, const std::string& path) {
    SetValue set;
    if (!fields(reader, value, path, {"id", "value", "pid"}, {"id", "value"})) return set;
    // Left as nullopt when the event names no application, which is not the same as the 0 that
    // pidOf falls back to.
    if (value.contains("pid")) set.pid = pidOf(reader, value["pid"], member(path, "pid"));
    reader.string(value, "id", path, set.id);
    reader.number(value, "value", path, set.value);
    return set;
}

std::string text(FieldReader& reader, const json& value, const std::string& path) {
    return reader.string(value, path).value_or("");
}

Action closeHelp(FieldReader& reader, const json& value, const std::string& path) {
    // Only the boolean true is equal; 1 and "true" are faults.
    if (value != true) reader.fail(path, "expected true");
    return CloseHelp{};
}

// Expects a name from kActions, which parseEvent has checked. The last return takes whatever no
// branch matched, so a name added to the table needs its own branch here, or its value would be
// read as that of "closeHelp"; the size check beside the table does not notice this.
Action parseAction(FieldReader& reader, const std::string& name, const json& value,
                   const std::string& path) {
    if (name == "launch")
        return Launch{std::make_shared<const AppSetup>(parseApp(reader, value, path))};
    if (name == "terminate") return Terminate{pidOf(reader, value, path)};
    if (name == "activate") return Activate{pidOf(reader, value, path)};
    if (name == "open") return openWindow(reader, value, path);
    if (name == "sheet") return addSheet(reader, value, path);
    if (name == "close") return closeWindow(reader, value, path);
    if (name == "set") return setValue(reader, value, path);
    if (name == "permission") return SetPermission{reader.boolean(value, path).value_or(false)};
    if (name == "menu") return ChooseMenuItem{text(reader, value, path)};
    if (name == "click") return ClickControl{text(reader, value, path)};
    if (name == "vanish") return Vanish{pidOf(reader, value, path)};
    if (name == "unresponsive") return setUnresponsive(reader, value, path);
    if (name == "grow") return grow(reader, value, path);
    if (name == "registrations") return setRegistrations(reader, value, path);
    if (name == "loginItem") return setLoginItemService(reader, value, path);
    return closeHelp(reader, value, path);
}

std::string actionList() {
    std::string list;
    for (const char* name : kActions) list += std::string(list.empty() ? "" : ", ") + name;
    return list;
}

}  // namespace

// For example, AddSheet is the fifth alternative, index 4, and kActions[4] is "sheet". The pointer
// is to a string literal, so it stays valid for the whole run.
const char* actionName(const Action& action) {
    return kActions[action.index()];
}

Event parseEvent(FieldReader& reader, const json& value, const std::string& path) {
    Event event;
    event.path = path;
    if (!value.is_object()) {
        reader.fail(path, "expected an object");
        return event;
    }
    std::vector<std::string> actions;
    // Object keys come in alphabetical order, not as written: an event with "open" before "close"
    // is reported as "more than one action: close and open". An unknown key ends the reading at
    // once, before a missing "at" is looked for.
    for (const auto& [key, field] : value.items()) {
        if (key == "at") continue;
        bool known = false;
        for (const char* name : kActions) known = known || key == name;
        if (!known) {
            reader.fail(member(path, key), "unknown key");
            return event;
        }
        actions.push_back(key);
    }
    // After this return, as after the faults below, the event still holds its default CloseHelp,
    // which is not an action the scenario asked for.
    if (!reader.require(value, "at", path)) return event;
    readSeconds(reader, value, "at", path, event.at);
    if (actions.empty()) {
        reader.fail(path, "no action: give one of " + actionList());
    } else if (actions.size() > 1) {
        reader.fail(path, "more than one action: " + actions[0] + " and " + actions[1]);
    } else {
        // The action's name joins the path, so a fault in the pid of a sheet in the fourth event
        // is placed at events[3].sheet.pid.
        event.action = parseAction(reader, actions[0], value[actions[0]], member(path, actions[0]));
    }
    return event;
}

}  // namespace tarvello::simtool
