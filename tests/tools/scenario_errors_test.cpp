// A scenario that cannot run is refused with one line naming the file, the JSON path and what
// is wrong, exit status 2, and nothing run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "command/command_line.h"
#include "read/scenario.h"

namespace tarvello::simtool {
namespace {

struct Refusal {
    int status = 0;
    std::string out;
    std::string err;
};

Refusal runFromStdin(const std::string& scenario) {
    std::istringstream in(scenario);
    std::ostringstream out;
    std::ostringstream err;
    const int status = simulatorMain({"-"}, in, out, err);
    return {status, out.str(), err.str()};
}

// TextEdit with one document window, for the cases that need an application.
const std::string kApp = R"({"pid": 431, "name": "TextEdit", "windows": [{"id": "doc"}]})";
const std::string kSheet = R"({"role": "AXSheet"})";

std::string withEvents(const std::string& events) {
    return R"({"apps": [)" + kApp + R"(], "events": [)" + events + "]}";
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i) all += text;
    return all;
}

// A window with `levels` of children below it.
std::string deepWindow(int levels) {
    return R"({"apps": [{"pid": 431, "windows": [)" + repeated(R"({"children": [)", levels) + "{}" +
           repeated("]}", levels) + "]}]}";
}

// `grows` events, each adding one level below the element the one before added.
std::string growEvents(int grows) {
    std::string events;
    for (int i = 0; i < grows; ++i) {
        const std::string parent = i == 0 ? "doc" : "e" + std::to_string(i - 1);
        events += std::string(i == 0 ? "" : ", ") + R"({"at": 1, "grow": {"pid": 431, "id": ")" +
                  parent + R"(", "children": [{"id": "e)" + std::to_string(i) + R"("}]}})";
    }
    return events;
}

const std::string kLong(sim::kStringLimit + 1, 'x');

// `count` keys "k0", "k1"… of an object, each holding 0.
std::string keys(std::size_t count) {
    std::string all;
    for (std::size_t i = 0; i < count; ++i) {
        all += std::string(i == 0 ? "" : ", ") + "\"k" + std::to_string(i) + "\": 0";
    }
    return all;
}

// `count` applications with pids from 1000 up, as the entries of an array.
std::string manyApps(std::size_t count) {
    std::string apps;
    for (std::size_t i = 0; i < count; ++i) {
        apps += std::string(i == 0 ? "" : ", ") + R"({"pid": )" + std::to_string(1000 + i) + "}";
    }
    return apps;
}

TEST(ScenarioErrors, EachFaultIsNamedByItsJsonPath) {
    struct Case {
        std::string scenario;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"[]", "expected an object"},
        {R"({"permision": true})", "permision: unknown key"},
        {R"({"permission": 1})", "permission: expected true or false"},
        {R"({"arguments": ["--debug", 3]})", "arguments[1]: expected a string"},
        {R"({"arguments": "--debug"})", "arguments: expected an array of strings"},
        {R"({"defaults": []})", "defaults: expected an object"},
        {R"({"loginItem": {"status": "on"}})",
         "loginItem.status: expected a login item status: 0, 1, 2 or 3"},
        {R"({"loginItem": {"status": 99}})",
         "loginItem.status: expected a login item status: 0, 1, 2 or 3"},
        {R"({"loginItem": {"failRegistration": true}})", "loginItem.failRegistration: unknown key"},
        {R"({"bundle": {"info": 3}})", "bundle.info: expected an object or null"},
        {R"({"bundle": {"path": ""}})", "bundle.path: expected a path"},
        {R"({"apps": {}})", "apps: expected an array"},
        {R"({"apps": [{"name": "TextEdit"}]})", "apps[0].pid: missing"},
        {R"({"apps": [{"pid": 3000000000}]})",
         "apps[0].pid: expected a pid, a whole number from 1 to 2147483647"},
        {R"({"apps": [{"pid": 431}, {"pid": 431}]})", "apps[1].pid: pid 431 is also apps[0]"},
        // A fault before the events in the format wins, wherever the file puts it.
        {R"({"events": [{"at": -1, "activate": 431}], "apps": [{"name": "TextEdit"}]})",
         "apps[0].pid: missing"},
        {R"({"events": [{"at": 0, "activate": 431}, 7], "until": -1})",
         "events[1]: expected an object"},
        {R"({"apps": [{"pid": 431, "name": 5}]})", "apps[0].name: expected a string or null"},
        {R"({"apps": [{"pid": 431, "observer": "no"}]})",
         R"(apps[0].observer: expected "ok" or "fail")"},
        {R"({"apps": [{"pid": 431, "notifications": {"AXWindowMoved": 0}}]})",
         "apps[0].notifications.AXWindowMoved: unknown key"},
        {R"({"apps": [{"pid": 431, "notifications": {"AXSheetCreated": 5}}]})",
         "apps[0].notifications.AXSheetCreated: expected a result code: 0 or a negative error "
         "code"},
        {R"({"apps": [{"pid": 431, "notifications": {"AXSheetCreated": []}}]})",
         "apps[0].notifications.AXSheetCreated: expected a result code or a list of at least "
         "one"},
        {R"({"apps": [{"pid": 431, "notifications": {"AXSheetCreated": [0, "x"]}}]})",
         "apps[0].notifications.AXSheetCreated[1]: expected a result code: 0 or a negative "
         "error code"},
        {R"({"apps": [{"pid": 431, "latency": -0.1}]})",
         "apps[0].latency: expected a time in seconds, 0 or more"},
        {R"({"apps": [{"pid": 431, "busyAfterEvent": "0.3"}]})",
         "apps[0].busyAfterEvent: expected a time in seconds, 0 or more"},
        {R"({"apps": [{"pid": 431, "refuseUntil": true}]})",
         "apps[0].refuseUntil: expected a time in seconds, 0 or more"},
        {R"({"apps": [{"pid": 431, "announcedAfter": 1}]})",
         "apps[0].announcedAfter: only an app that a launch starts is announced"},
        {R"({"events": [{"at": 1, "launch": {"pid": 431, "announcedAfter": -1}}]})",
         "events[0].launch.announcedAfter: expected a time in seconds, 0 or more"},
        {R"({"apps": [{"pid": 431, "windows": [{"role": 7}]}]})",
         "apps[0].windows[0].role: expected a string"},
        {R"({"apps": [{"pid": 431, "windows": ["#nowhere"]}]})",
         R"(apps[0].windows[0]: no element with id "nowhere")"},
        {R"({"events": {}})", "events: expected an array"},
        {R"({"events": [{"menu": "Enabled"}]})", "events[0].at: missing"},
        {R"({"events": [{"at": -1, "menu": "Enabled"}]})",
         "events[0].at: expected a time in seconds, 0 or more"},
        {R"({"events": [{"at": 1}]})",
         "events[0]: no action: give one of launch, terminate, activate, open, sheet, close, "
         "set, permission, menu, click, closeHelp, vanish, unresponsive, grow, registrations, "
         "loginItem"},
        {R"({"events": [{"at": 1, "menu": "Enabled", "click": "Help"}]})",
         "events[0]: more than one action: click and menu"},
        {R"({"events": [{"at": 1, "press": "q"}]})", "events[0].press: unknown key"},
        {R"({"events": [{"at": 1, "menu": 3}]})", "events[0].menu: expected a string"},
        {R"({"events": [{"at": 1, "closeHelp": false}]})", "events[0].closeHelp: expected true"},
        {R"({"events": [{"at": 1, "permission": "yes"}]})",
         "events[0].permission: expected true or false"},
        {R"({"events": [{"at": 10, "menu": "Enabled"}], "until": 8})",
         "until: the run ends before events[0] at 10"},
        {withEvents(R"({"at": 1, "sheet": {"pid": 431, "window": 2, "sheet": )" + kSheet + "}}"),
         "events[0].sheet.window: no window 2 in app 431"},
        {withEvents(R"({"at": 1, "close": {"pid": 431, "window": 0}},
                       {"at": 2, "sheet": {"pid": 431, "window": 0, "sheet": )" +
                    kSheet + "}}"),
         "events[1].sheet.window: window 0 of app 431 is closed by events[0].close"},
        {withEvents(R"({"at": 1, "close": {"pid": 431, "window": 0, "sheet": true}})"),
         "events[0].close.sheet: window 0 of app 431 shows no sheet"},
        {withEvents(R"({"at": 1, "sheet": {"pid": 431, "window": 0, "sheet": )" + kSheet +
                    R"(}}, {"at": 2, "close": {"pid": 431, "window": 0, "sheet": true}},
                       {"at": 3, "close": {"pid": 431, "window": 0, "sheet": true}})"),
         "events[2].close.sheet: window 0 of app 431 shows no sheet"},
        {withEvents(R"({"at": 1, "registrations": {"pid": 431}})"),
         "events[0].registrations.notifications: missing"},
        {withEvents(R"({"at": 1, "registrations": {"pid": 432, "notifications": {}}})"),
         "events[0].registrations.pid: no app 432 is running"},
        {withEvents(R"({"at": 1, "loginItem": {"failRegister": 1}})"),
         "events[0].loginItem.failRegister: expected true or false"},
        {withEvents(R"({"at": 1, "close": {"pid": 431, "window": -1}})"),
         "events[0].close.window: expected a window number from 0 to 2147483647"},
        {withEvents(R"({"at": 1, "close": {"pid": 431, "window": 2147483648}})"),
         "events[0].close.window: expected a window number from 0 to 2147483647"},
        {withEvents(R"({"at": 1, "sheet": {"pid": 431, "window": 0}})"),
         "events[0].sheet.sheet: missing"},
        {withEvents(R"({"at": 1, "sheet": {"pid": 431, "window": 0, "sheet": "#nope"}})"),
         R"(events[0].sheet.sheet: no element with id "nope")"},
        {withEvents(R"({"at": 1, "open": {"pid": 431, "window": {"kids": []}}})"),
         "events[0].open.window.kids: unknown key"},
        {withEvents(
             R"({"at": 1, "open": {"pid": 431, "window": {}, "notify": "AXWindowCreated"}})"),
         "events[0].open.notify: expected an array of notification names"},
        {withEvents(R"({"at": 1, "sheet": {"pid": 431, "window": 0, "sheet": )" + kSheet +
                    R"(, "notify": ["AXSheetCreated", "AXFocusedWindowChanged"]}})"),
         R"(events[0].sheet.notify[1]: expected "AXWindowCreated" or "AXSheetCreated")"},
        {withEvents(R"({"at": 1, "vanish": "431"})"),
         "events[0].vanish: expected a pid, a whole number from 1 to 2147483647"},
        {withEvents(R"({"at": 1, "vanish": 431}, {"at": 2, "vanish": 431})"),
         "events[1].vanish: no app 431 is running"},
        {withEvents(R"({"at": 1, "unresponsive": {"pid": 431}})"),
         "events[0].unresponsive.value: missing"},
        {withEvents(R"({"at": 1, "unresponsive": {"pid": 431, "value": 1}})"),
         "events[0].unresponsive.value: expected true or false"},
        {withEvents(R"({"at": 1, "unresponsive": {"pid": 812, "value": true}})"),
         "events[0].unresponsive.pid: no app 812 is running"},
        {withEvents(R"({"at": 1, "grow": {"pid": 431, "id": "doc"}})"),
         "events[0].grow.children: missing"},
        {withEvents(R"({"at": 1, "grow": {"pid": 431, "id": "doc", "children": {}}})"),
         "events[0].grow.children: expected an array of elements"},
        {withEvents(R"({"at": 1, "grow": {"pid": 431, "id": "panel", "children": []}})"),
         R"(events[0].grow.id: no element "panel" in app 431)"},
        {withEvents(R"({"at": 1, "grow": {"pid": 431, "id": "doc", "children": [{"role": 1}]}})"),
         "events[0].grow.children[0].role: expected a string"},
        {withEvents(R"({"at": 1, "terminate": 99})"), "events[0].terminate: no app 99 is running"},
        {withEvents(
             R"({"at": 1, "terminate": 431}, {"at": 2, "open": {"pid": 431, "window": {}}})"),
         "events[1].open.pid: no app 431 is running"},
        {withEvents(R"({"at": 1, "activate": 812})"), "events[0].activate: no app 812 is running"},
        {withEvents(R"({"at": 1, "launch": )" + kApp + "}"),
         "events[0].launch.pid: app 431 is running already"},
        {withEvents(R"({"at": 1, "launch": {"pid": 812, "windows": [{"id": 4}]}})"),
         "events[0].launch.windows[0].id: expected a non-empty string"},
        {withEvents(R"({"at": 1, "set": {"id": "bar", "value": 1}})"),
         R"(events[0].set.id: no element "bar" in any running app)"},
        {withEvents(R"({"at": 1, "set": {"id": "doc", "value": 1, "pid": 812}})"),
         R"(events[0].set.id: no element "doc" in app 812)"},
        {withEvents(R"({"at": 1, "set": {"id": "doc", "value": "left"}})"),
         "events[0].set.value: expected a number"},
        {withEvents(R"({"at": 1, "launch": {"pid": 812, "windows": [{"id": "doc"}]}},
                       {"at": 2, "set": {"id": "doc", "value": 0}})"),
         R"(events[1].set.id: "doc" is in apps 431 and 812; give the pid)"},
        // Numbers beyond range, times beyond a day, values that would be ignored.
        {R"({"until": 1e400})", "until: number out of range: 1e400"},
        {R"({"apps": [{"pid": -1e400}]})", "apps[0].pid: number out of range: -1e400"},
        {R"({"until": 1e12})", "until: expected a time of at most 86400 seconds (one day)"},
        {R"({"events": [{"at": 9007199254740992, "menu": "Enabled"}]})",
         "events[0].at: expected a time of at most 86400 seconds (one day)"},
        {R"({"apps": [{"pid": 0}]})", "apps[0].pid: expected a pid above 0"},
        {R"({"apps": [{"pid": -431}]})", "apps[0].pid: expected a pid above 0"},
        {R"({"apps": [{"pid": 4242}]})", "apps[0].pid: pid 4242 is Tarvello's own"},
        {withEvents(R"({"at": 1, "launch": {"pid": 4242}})"),
         "events[0].launch.pid: pid 4242 is Tarvello's own"},
        {R"({"apps": [{"pid": 431, "policy": 3}]})",
         "apps[0].policy: expected an activation policy: 0, 1 or 2"},
        {R"({"apps": [{"pid": 431, "bundle": ""}]})", "apps[0].bundle: expected a path or null"},
        {R"({"apps": [{"pid": 431, "name": "TextEdit", "pid": 812}]})",
         "apps[0].pid: key given twice"},
        {R"({"permission": true, "permission": false})", "permission: key given twice"},
        // Nesting that would overflow the readers' stacks.
        {deepWindow(20000),
         "apps[0].windows[0]" + repeated(".children[0]", 126) + ": nested deeper than 256 levels"},
        {R"({"defaults": {"k": )" + repeated("[", 100000) + repeated("]", 100000) + "}}",
         "defaults.k" + repeated("[0]", 254) + ": nested deeper than 256 levels"},
        {withEvents(growEvents(400)),
         "events[255].grow.children[0]: elements nested deeper than 256 levels in the application"},
        // Sizes that would make a run hold more than its file.
        {R"({"apps": [{"pid": 431, "windows": [{})" + repeated(", {}", 100000) + "]}]}",
         "apps[0].windows[100000]: more than 100000 elements in the file"},
        {R"({"apps": [{"pid": 431, "name": ")" + kLong + R"("}]})",
         "apps[0].name: longer than 4096 bytes"},
        {R"({"capture": [0)" + repeated(",0", kValueLimit) + "]}",
         "capture[3999998]: more than 4000000 JSON values in the file"},
        {withEvents(R"({"at": 0, "menu": "x"}, {"at": 1, "sheet": {"pid": 431, "window": 0, )"
                    R"("sheet": {"role": "AXSheet"}, "notify": ["AXSheetCreated")" +
                    repeated(R"(, "AXSheetCreated")", kEventLimit - 2) + "]}}"),
         "events[1]: more than 1000000 events and notifications in the file"},
        {R"({"arguments": ["")" + repeated(R"(, "")", kListLimit) + "]}",
         "arguments: more than 1000 arguments"},
        {R"({"defaults": {)" + keys(kListLimit + 1) + "}}", "defaults: more than 1000 keys"},
        {R"({"bundle": {"path": "/T.app", "info": {)" + keys(kListLimit + 1) + "}}}",
         "bundle.info: more than 1000 keys"},
        {R"({"apps": [)" + manyApps(kRunningLimit + 1) + "]}",
         "apps[1000]: more than 1000 applications running at once"},
        {R"({"apps": [)" + manyApps(kRunningLimit) +
             R"(], "events": [{"at": 1, "launch": {"pid": 431}}]})",
         "events[0].launch: more than 1000 applications running at once"},
        {R"({"bundle": {"path": ")" + kLong + R"("}})", "bundle.path: longer than 4096 bytes"},
        {R"({"defaults": {"k": ")" + kLong + R"("}})", "defaults.k: longer than 4096 bytes"},
        {R"({"bundle": {"path": "/T.app", "info": {"CFBundleName": ")" + kLong + R"("}}})",
         "bundle.info.CFBundleName: longer than 4096 bytes"},
        {withEvents(R"({"at": 1, "grow": {"pid": 431, "id": "doc", "children": [{"id": ")" + kLong +
                    R"("}]}})"),
         "events[0].grow.children[0].id: longer than 4096 bytes"},
        {withEvents(R"({"at": 1, "set": {"id": ")" + kLong + R"(", "value": 1}})"),
         "events[0].set.id: longer than 4096 bytes"},
        // A capture is no scenario; an application key beside a scenario's is a typo.
        {R"({"capture": {"elements": 1}, "pid": 431, "windows": []})",
         "this looks like a capture (it has \"pid\"), not a scenario: run it with --explain"},
        {R"({"windows": [], "unresponsive": true})",
         "this looks like a capture (it has \"windows\"), not a scenario: run it with --explain"},
        {R"({"unresponsive": true})",
         "this looks like a capture (it has \"unresponsive\"), not a scenario: run it with "
         "--explain"},
        {R"({"role": "AXWindow", "children": []})",
         "this looks like an element tree (it has \"role\"), not a scenario: run it with "
         "--explain"},
        {R"({"apps": [], "pid": 431})", "pid: unknown key"},
        // A report shares "defaults" and "loginItem" with a scenario; "instances" tells it.
        {R"({"defaults": {}, "instances": [], "loginItem": {"calls": [], "status": 0}})",
         "this is a report of a run (it has \"instances\"), not a scenario"},
        // A key is shown cut, not repeated in full.
        {"{\"" + kLong + "\": 1}", std::string(sim::kShownKeyBytes, 'x') + "…: unknown key"},
        {"{\"defaults\": {\"" + kLong + "\": 1, \"" + kLong + "\": 2}}",
         "defaults." + std::string(sim::kShownKeyBytes, 'x') + "…: key given twice"},
        {"{\"apps\": [{\"pid\": 431, \"" + std::string(63, 'x') + "é\": 1}]}",
         "apps[0]." + std::string(63, 'x') + "…: unknown key"},
        // Control characters and bad bytes reach the terminal escaped.
        {"{\"apps\": [{\"pid\": 431, \"\\u001b[2J\\nwin\": 1}]}",
         "apps[0].\\x1b[2J\\nwin: unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Refusal refusal = runFromStdin(c.scenario);
        EXPECT_EQ(refusal.status, 2);
        EXPECT_EQ(refusal.err, "<stdin>: " + c.message + "\n");
        EXPECT_EQ(refusal.out, "") << "nothing may run";
    }
}

// The deepest tree the limit lets events build closes with its window.
TEST(ScenarioErrors, TheDeepestTreeEventsMayBuildCloses) {
    const Refusal run = runFromStdin(
        withEvents(growEvents(255) + R"(, {"at": 2, "close": {"pid": 431, "window": 0}})"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// A window that another lists by "#id" belongs where it is written, so it stays open when
// the other closes.
TEST(ScenarioErrors, AWindowListedInAnotherStaysOpenWhenThatOneCloses) {
    const Refusal run = runFromStdin(R"({"apps": [{"pid": 431, "windows": [
        {"children": ["#b"]}, {"id": "b"}]}], "events": [
        {"at": 1, "close": {"pid": 431, "window": 0}},
        {"at": 2, "sheet": {"pid": 431, "window": 1, "sheet": {"role": "AXSheet"}}}]})");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// The limit is on applications running at once: one that quits makes room for the next.
TEST(ScenarioErrors, AnApplicationThatQuitsMakesRoomForAnother) {
    const Refusal run = runFromStdin(R"({"apps": [)" + manyApps(kRunningLimit) + R"(], "events": [
        {"at": 1, "terminate": 1000}, {"at": 2, "launch": {"pid": 431}}]})");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// The one limit that only the run can meet: requests, which grow with the square of the windows
// open in one application. The run stops there with one line instead of running for minutes.
TEST(ScenarioErrors, ARunPastTheRequestLimitStopsWithOneLine) {
    std::string events;
    for (int i = 0; i < 1000; ++i) {
        events += std::string(i == 0 ? "" : ", ") + R"({"at": 1, "open": {"pid": 431, "window": )" +
                  R"({"role": "AXWindow"}}})";
    }
    const Refusal run = runFromStdin(R"({"permission": true, "apps": [)" + kApp +
                                     R"(], "events": [)" + events + "]}");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with("<stdin>: stopped at 1.")) << run.err;
    EXPECT_TRUE(
        run.err.ends_with(" s after more than 10000000 accessibility requests: each "
                          "notification brings five checks, each reading every window of its "
                          "application, so k windows open in one cost about k² requests\n"))
        << run.err;
}

// The dry run follows time, not the order of the file.
TEST(ScenarioErrors, EventsAreCheckedInTimeOrder) {
    const Refusal refusal = runFromStdin(
        withEvents(R"({"at": 5, "sheet": {"pid": 431, "window": 1, "sheet": )" + kSheet + R"(}},
                      {"at": 2, "open": {"pid": 431, "window": {"role": "AXWindow"}}})"));
    EXPECT_EQ(refusal.err, "");
    EXPECT_EQ(refusal.status, 0);
}

TEST(ScenarioErrors, AFileThatCannotBeReadOrParsedIsNamed) {
    const auto directory = std::filesystem::temp_directory_path() /
                           ("tarvello-scenario-errors-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    const std::string large = (directory / "large.json").string();
    std::ofstream(large).put('{');
    std::filesystem::resize_file(large, kMaxScenarioBytes + 1);
    const std::string dir = directory.string();
    const auto written = [&](const std::string& name, const std::string& text) {
        std::ofstream(directory / name, std::ios::binary) << text;
        return (directory / name).string();
    };
    struct Case {
        std::string file;
        std::string message;
    };
    std::vector<Case> cases = {
        {"/no/such/scenario.json", "cannot be read: No such file or directory"},
        {large + "/inside.json", "cannot be read: Not a directory"},
        {dir, "not a regular file but a directory"},
        {"/dev/zero", "not a regular file"},
        {large, "larger than the limit of 64 MiB"},
        {written("utf16.json", std::string("\xFF\xFE{\0}\0", 6)),
         "written in UTF-16: save it as UTF-8"},
        {written("utf16be.json", std::string("\0{\0}", 4)), "written in UTF-16: save it as UTF-8"},
    };
#ifdef __linux__
    // Opened, then every read fails.
    cases.push_back({"/proc/self/mem", "cannot be read: Input/output error"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(simulatorMain({c.file}, in, out, err), 2);
        EXPECT_EQ(err.str(), c.file + ": " + c.message + "\n");
        EXPECT_EQ(out.str(), "");
    }
    std::filesystem::remove_all(directory);

    const Refusal refusal = runFromStdin(R"({"apps": [})");
    EXPECT_EQ(refusal.status, 2);
    EXPECT_EQ(refusal.err,
              "<stdin>: not valid JSON: line 1, column 11: syntax error while parsing value - "
              "unexpected '}'; expected '[', '{', or a literal\n");
}

}  // namespace
}  // namespace tarvello::simtool
