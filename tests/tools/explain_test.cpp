// tarvello-sim --explain: each decision of the dialog fix, told from the run itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "command/command_line.h"

namespace tarvello::simtool {
namespace {

using nlohmann::json;

// Runs the simulator's command line in-process with "--explain" and checks its exit status and
// both output streams. Small builders nest JSON elements, a bar in a browser in a window, and each
// test adjusts the result before dumping it as text onto the input stream. The answer comes back
// as words, compared as text, or as JSON, parsed and compared field by field. The ids the builders
// give ("browser", "area", "bar") are what the expected paths name, so renaming one there breaks
// expectations across the tests.
struct Output {
    int status = 0;
    std::string out;
    std::string err;
};

// The path "-" makes the command read `in` instead of a file, which is why the messages expected
// further down begin with "<stdin>". Nothing is asserted here: callers check the status first and
// print `err` when it is not the one they want.
Output explainInput(const std::string& input, bool asJson) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    std::vector<std::string> arguments = {"--explain", "-"};
    if (asJson) arguments.push_back("--json");
    const int status = simulatorMain(arguments, in, out, err);
    return {status, out.str(), err.str()};
}

// The value is JSON rather than a double so that a test can also pass text or {"number": "nan"}.
// The id is fixed because browser() refers to it as "#bar"; a test that needs two bars has to
// rename one.
json bar(const json& value, const std::string& orientation = "AXHorizontalOrientation") {
    return {{"id", "bar"}, {"role", "AXScrollBar"}, {"orientation", orientation}, {"value", value}};
}

// A browser whose one scroll area names its bar by attribute.
json browser(const json& value = 0.25) {
    return {{"id", "browser"},
            {"role", "AXBrowser"},
            {"children",
             {{{"id", "area"},
               {"role", "AXScrollArea"},
               {"horizontalScrollBar", "#bar"},
               {"children", {bar(value)}}}}}};
}

// Wraps from the inside out: each pass makes the element so far the single child of a new one.
// Levels count from the candidate, whose direct child is at level 1, so dialog(inside(browser(),
// 7)) puts the browser at level 8. With zero levels the content comes back unchanged.
json inside(json content, int levels, const std::string& role = "AXGroup") {
    for (int level = 0; level < levels; ++level) {
        content = {{"role", role}, {"children", {content}}};
    }
    return content;
}

json window(const json& extra, const json& content) {
    json element = {{"role", "AXWindow"}, {"children", {content}}};
    // Merged last so that `extra` wins over the defaults: {"role": "AXSheet"} replaces "AXWindow".
    // The merge is shallow, so a "children" key in `extra` would replace the content altogether.
    // An empty object changes nothing, but it must be an object, since update() throws on null.
    element.update(extra);
    return element;
}

// The role stays "AXWindow" and there is no identifier, so the subrole is the one thing that can
// make this window a candidate; the expected reason is therefore "subrole".
json dialog(const json& content) {
    return window({{"subrole", "AXDialog"}}, content);
}

struct Case {
    const char* name;
    json application;
    json candidates;  // the explanation's, for the one application
};

// Passing nullptr for the browser, the scroll bar or the value expects a JSON null, meaning that
// the search never got that far or the value was no usable number. The path is the element's id
// where it has one, otherwise its place, such as "windows[0]".
json candidate(const char* kind, const char* reason, const char* path, const json& browserFound,
               const json& pruned, const json& scrollBar, const json& value, const char* decision) {
    return {
        {"kind", kind},     {"reason", reason},       {"path", path},   {"browser", browserFound},
        {"pruned", pruned}, {"scrollBar", scrollBar}, {"value", value}, {"decision", decision}};
}

// The fields of `actual` that `like` has, at every level: what the explanation told before its
// later fields joined, which callers may rely on.
json only(const json& actual, const json& like) {
    // Anything but a pair of objects is compared whole: a list must match entry for entry, and an
    // expected null fails against an object instead of being filtered into a match.
    if (!actual.is_object() || !like.is_object()) return actual;
    json kept = json::object();
    for (const auto& [key, value] : like.items()) {
        // A key that `actual` lacks is left out of the result, not filled in, so the comparison
        // with `like` fails. With `like` {"path": "bar"}, an actual {"area": "area", "path":
        // "bar"} is cut to {"path": "bar"} and matches.
        if (actual.contains(key)) kept[key] = only(actual[key], value);
    }
    return kept;
}

json onlyCandidates(const json& actual, const json& like) {
    json kept = json::array();
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // A candidate beyond the expected ones is kept as it is, so the lists differ in length and
        // the test fails. Dropping it here would hide a candidate that should not exist.
        kept.push_back(i < like.size() ? only(actual[i], like[i]) : actual[i]);
    }
    return kept;
}

const json kBrowserAt1 = {{"level", 1}, {"path", "browser"}};
const json kByAttribute = {{"how", "attribute"}, {"path", "bar"}};
// Spelled json::array() because empty braces would not make an empty array, and an empty list is
// equal neither to null nor to an empty object.
const json kNone = json::array();

TEST(Explain, EveryDecisionOfTheFixIsTold) {
    json byOrientation = browser(1.0);
    byOrientation["children"][0].erase("horizontalScrollBar");
    // The vertical bar comes first and holds 0, the horizontal one second and holds 1.0. Taking
    // the first child without looking at its orientation would give the wrong path and the value
    // 0, which is left of the edge, instead of "at-edge".
    byOrientation["children"][0]["children"] = {bar(0, "AXVerticalOrientation"), bar(1.0)};
    // bar() gives both the same id; with the vertical one renamed, the expected path "bar" can
    // mean only the horizontal one.
    byOrientation["children"][0]["children"][0]["id"] = "vertical";
    json noArea = browser();
    // The element keeps its "horizontalScrollBar" reference and loses just the role, so the
    // expected null shows that a bar is taken from a scroll area and not from whatever element
    // happens to name one.
    noArea["children"][0]["role"] = "AXGroup";
    json failingWrite = browser(0.0);
    // The value 0.0 is left of the edge, so a write is attempted and can fail. "errors" gives the
    // result code for an operation or an attribute of that one element.
    failingWrite["children"][0]["children"][0]["errors"] = {{"write", -25200}};
    const json listed = {{"id", "list"}, {"role", "AXList"}, {"children", {browser()}}};

    // The two cases at levels 8 and 9 hold the depth limit from both sides: seven wrappers find
    // the browser, eight do not. In the case with "#sheet", the reference repeats an element
    // already listed as a child, so it adds no candidate, yet it still takes up an index: the
    // dialog after it is "windows[2]".
    const Case cases[] = {
        {"a sheet as a window, its bar by attribute, written",
         {{"windows", {window({{"role", "AXSheet"}}, browser())}}},
         {candidate("window", "sheet", "windows[0]", kBrowserAt1, kNone, kByAttribute, 0.25,
                    "written")}},
        {"an Open panel identifier, a bar by orientation, at the edge",
         {{"windows", {window({{"identifier", "com.open-panel"}}, inside(byOrientation, 1))}}},
         {candidate("window", "identifier", "windows[0]", {{"level", 2}, {"path", "browser"}},
                    kNone, {{"how", "orientation"}, {"path", "bar"}}, 1.0, "at-edge")}},
        {"a dialog subrole, no scroll area",
         {{"windows", {dialog(noArea)}}},
         {candidate("window", "subrole", "windows[0]", kBrowserAt1, kNone, nullptr, nullptr,
                    "no-scroll-bar")}},
        {"a plain window's sheet, its browser only inside a list",
         {{"windows",
           {window({{"id", "plain"}},
                   {{"id", "sheet"}, {"role", "AXSheet"}, {"children", {listed}}})}}},
         {candidate("sheet", "sheet", "sheet", nullptr, {"list"}, nullptr, nullptr, "no-browser")}},
        {"a browser at level 8 is found",
         {{"windows", {dialog(inside(browser(), 7))}}},
         {candidate("window", "subrole", "windows[0]", {{"level", 8}, {"path", "browser"}}, kNone,
                    kByAttribute, 0.25, "written")}},
        {"a browser at level 9 is not",
         {{"windows", {dialog(inside(browser(), 8))}}},
         {candidate("window", "subrole", "windows[0]", nullptr, kNone, nullptr, nullptr,
                    "no-browser")}},
        {"NaN",
         {{"windows", {dialog(browser({{"number", "nan"}}))}}},
         {candidate("window", "subrole", "windows[0]", kBrowserAt1, kNone, kByAttribute, nullptr,
                    "not-a-number")}},
        {"a value that is text",
         {{"windows", {dialog(browser("left"))}}},
         {candidate("window", "subrole", "windows[0]", kBrowserAt1, kNone, kByAttribute, nullptr,
                    "no-value")}},
        {"a write that fails",
         {{"windows", {dialog(failingWrite)}}},
         {candidate("window", "subrole", "windows[0]", kBrowserAt1, kNone, kByAttribute, 0.0,
                    "write-failed")}},
        {"a sheet that is a window and its window's child is one candidate",
         {{"windows",
           {window({{"id", "plain"}},
                   {{"id", "sheet"}, {"role", "AXSheet"}, {"children", {browser()}}}),
            "#sheet", dialog({{"role", "AXGroup"}})}}},
         {candidate("sheet", "sheet", "sheet", kBrowserAt1, kNone, kByAttribute, 0.25, "written"),
          candidate("window", "subrole", "windows[2]", nullptr, kNone, nullptr, nullptr,
                    "no-browser")}},
        {"no file dialog", {{"windows", {window(json::object(), browser())}}}, kNone},
        {"windows unreadable",
         {{"windows", {dialog(browser())}}, {"errors", {{"AXWindows", -25204}}}},
         kNone},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Output output = explainInput(test.application.dump(), true);
        ASSERT_EQ(output.status, 0) << output.err;
        const json applications = json::parse(output.out)["applications"];
        // Checked with ASSERT because the lines below index element 0 of a const array, which is
        // undefined when the array is empty. A failed ASSERT leaves the whole test, so the cases
        // after it do not run.
        ASSERT_EQ(applications.size(), 1u);
        EXPECT_EQ(onlyCandidates(applications[0]["candidates"], test.candidates), test.candidates);
        // Holds even for the cases without a candidate, because asking for the windows is itself a
        // request.
        EXPECT_GT(applications[0]["requests"], 0);
    }
}

// What the words tell besides the candidates: every window and why it is one or not, what
// reading "AXWindows" gave, how each write ended, and every request.
TEST(Explain, TheJsonTellsTheWindowsTheSearchAndTheErrorCodes) {
    json failingWrite = browser(0.0);
    failingWrite["children"][0]["children"][0]["errors"] = {{"write", -25200}};
    json noBar = browser();
    // Both ways to a bar have to be closed: the reference goes here, and the next line turns the
    // remaining bar vertical so that the search by orientation finds none either. The area is then
    // told under "scrollAreas".
    noBar["children"][0].erase("horizontalScrollBar");
    noBar["children"][0]["children"][0]["orientation"] = "AXVerticalOrientation";
    const json sheet = {{"id", "sheet"}, {"role", "AXSheet"}};
    struct Row {
        const char* name;
        json application;
        const char* pointer;  // into the one application's explanation
        json expected;
    };
    // A null and a 0 mean different things in these rows: "writeResult" is 0 after a write that
    // worked and null at the edge, where none was tried. For "deepest", eight wrappers fill levels
    // 1 to 8 and leave the browser at 9, so the search ends at level 8 without it; once a browser
    // is found the field is null.
    const Row rows[] = {
        {"an unresponsive application", {{"unresponsive", true}}, "/windowsRead", -25204},
        {"an application without windows", {{"windows", kNone}}, "/windowsRead", 0},
        {"windows unreadable",
         {{"windows", kNone}, {"errors", {{"AXWindows", -25201}}}},
         "/windowsRead",
         -25201},
        {"an application without windows", {{"windows", kNone}}, "/windows", kNone},
        {"a window that is no file dialog, with a sheet",
         {{"windows", {window({{"id", "plain"}}, sheet)}}},
         "/windows/0",
         {{"path", "plain"},
          {"candidate", false},
          {"reason", "no-file-dialog"},
          {"sheets", {"sheet"}}}},
        {"a dialog",
         {{"windows", {dialog(browser())}}},
         "/windows/0",
         {{"path", "windows[0]"}, {"candidate", true}, {"reason", "subrole"}, {"sheets", kNone}}},
        {"written", {{"windows", {dialog(browser())}}}, "/candidates/0/writeResult", 0},
        {"a write that fails",
         {{"windows", {dialog(failingWrite)}}},
         "/candidates/0/writeResult",
         -25200},
        {"at the edge",
         {{"windows", {dialog(browser(1.0))}}},
         "/candidates/0/writeResult",
         nullptr},
        {"the scroll area of the bar",
         {{"windows", {dialog(browser())}}},
         "/candidates/0/scrollBar/area",
         "area"},
        {"scroll areas without a bar",
         {{"windows", {dialog(noBar)}}},
         "/candidates/0/scrollAreas",
         {"area"}},
        {"the deepest level searched",
         {{"windows", {dialog(inside(browser(), 8))}}},
         "/candidates/0/deepest/level",
         8},
        {"a browser found above it",
         {{"windows", {dialog(browser())}}},
         "/candidates/0/deepest",
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + row.pointer);
        const Output output = explainInput(row.application.dump(), true);
        ASSERT_EQ(output.status, 0) << output.err;
        const json application = json::parse(output.out)["applications"][0];
        // at() throws when the pointer leads nowhere, so a field expected to be null has to be
        // present and null; leaving it out fails the test. Fields beyond those in `expected` are
        // ignored when it is an object.
        EXPECT_EQ(only(application.at(json::json_pointer(row.pointer)), row.expected), row.expected)
            << application;
    }
}

TEST(Explain, TheJsonListsEveryRequest) {
    const Output output = explainInput(json{{"windows", {dialog(browser())}}}.dump(), true);
    ASSERT_EQ(output.status, 0) << output.err;
    const json application = json::parse(output.out)["applications"][0];
    const json& requests = application["requestList"];
    // "requests" is the count and "requestList" the requests themselves; the two have to agree.
    EXPECT_EQ(requests.size(), application["requests"]);
    const json windowsRead = {{"operation", "copyAttributeValue"},
                              {"element", "application"},
                              {"attribute", "AXWindows"},
                              {"result", 0}};
    EXPECT_NE(std::find(requests.begin(), requests.end(), windowsRead), requests.end());
    // The write comes last: nothing is read back after it, so a request added behind it breaks
    // this line.
    EXPECT_EQ(requests.back(), json({{"operation", "setAttributeValue"},
                                     {"element", "bar"},
                                     {"attribute", "AXValue"},
                                     {"result", 0}}));
}

TEST(Explain, TellsTheRunInWords) {
    // The sheet hangs below a plain window, so the words must first tell why the window is no file
    // dialog and then why its child is a candidate.
    const json sheet = {{"id", "sheet"}, {"role", "AXSheet"}, {"children", {browser()}}};
    const json application = {{"pid", 431}, {"windows", {window({{"id", "document"}}, sheet)}}};
    const Output output = explainInput(application.dump(), false);
    ASSERT_EQ(output.status, 0) << output.err;
    const std::string expected = R"(Application 431
  Window document: not a file dialog: its role is not "AXSheet", its identifier names no Open or Save panel, its subrole is not "AXDialog".
    Its child sheet has the role "AXSheet": a candidate.
  Candidate 1: the sheet sheet
    Browser: browser, 1 level below the candidate.
    Scroll bar: bar, named by the "AXHorizontalScrollBar" of the scroll area area.
    Its value is 0.25, left of the right edge (below 0.999): written 0.25 → 1.
  Requests (15):
)";
    // Compared as a prefix, so the request lines that follow stay open, but their number is fixed:
    // a change that adds or saves a single read alters the 15. The search further down then
    // requires that reading the value is directly followed by the write.
    EXPECT_TRUE(output.out.starts_with(expected)) << output.out;
    EXPECT_NE(output.out.find("    copyAttributeValue(bar, AXValue): ok\n"
                              "    setAttributeValue(bar, AXValue): ok\n"),
              std::string::npos);
}

TEST(Explain, ControlCharactersInNamesAreShownEscaped) {
    json panel = window({{"identifier", "save-panel"}}, browser());
    // The sequence clears the screen on a terminal that receives it raw. dump() writes the escape
    // character as a JSON escape and the command's parser turns it back, so the name really
    // contains it when it is told. The output must show a backslash, "x1b" and the rest as plain
    // characters.
    panel["id"] = "panel\x1b[2J";
    const Output output = explainInput(panel.dump(), false);
    ASSERT_EQ(output.status, 0) << output.err;
    EXPECT_EQ(output.out.find('\x1b'), std::string::npos) << output.out;
    EXPECT_NE(output.out.find("panel\\x1b[2J"), std::string::npos) << output.out;
}

// A name with a line break in it stays on its own line, wherever it is told.
TEST(Explain, NoNameFromTheFileForgesALine) {
    // Builds one desktop and explains it, with `suffix` added to the ids whose telling is tested.
    // Called with an empty suffix and with one that starts with a line break, it gives two texts
    // that should differ in the names but not in the number of lines.
    const auto explained = [](const std::string& suffix) {
        const auto id = [&](const char* name) { return name + suffix; };
        json found = browser();
        found["id"] = id("browser");
        json& area = found["children"][0];
        area["id"] = id("area");
        // The reference has to carry the same suffix as the bar's id on the next line, otherwise
        // it names no element and the bar would not be told as found by attribute.
        area["horizontalScrollBar"] = "#" + id("bar");
        area["children"][0]["id"] = id("bar");
        json barless = {{"id", id("barless")},
                        {"role", "AXBrowser"},
                        {"children", {{{"id", id("bare")}, {"role", "AXScrollArea"}}}}};
        json deep = {{"id", id("deep")}, {"role", "AXGroup"}};
        // Seven wrappers below the sheet put this element at level 8, the deepest one searched, so
        // the explanation names it as the place where the search ended.
        for (int level = 0; level < 7; ++level) deep = {{"role", "AXGroup"}, {"children", {deep}}};
        const auto sheetOf = [&](const char* name, const json& content) {
            return json{{"id", id(name)}, {"role", "AXSheet"}, {"children", {content}}};
        };
        // Four sheets, so that each ends in a different sentence with names in it: a bar that is
        // found, a scroll area without a bar, a search that runs out of depth, and a list that is
        // not searched.
        json plain = {{"id", id("plain")},
                      {"role", "AXWindow"},
                      {"children",
                       {sheetOf("s1", found), sheetOf("s2", barless), sheetOf("s3", deep),
                        sheetOf("s4", {{"id", id("list")}, {"role", "AXList"}})}}};
        const Output output = explainInput(json{{"windows", {plain}}}.dump(), false);
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value, which does not
        // compile in a lambda that returns a string.
        EXPECT_EQ(output.status, 0) << output.err;
        return output.out;
    };
    const std::string plain = explained("");
    const std::string forged = explained("\nFAKE: a forged line");
    const auto lines = [](const std::string& text) {
        return std::count(text.begin(), text.end(), '\n');
    };
    // The count catches a break in any name, also in one missing from the list of fragments below;
    // the fragments show that the names were told escaped and not simply dropped.
    EXPECT_EQ(lines(forged), lines(plain)) << forged;
    EXPECT_EQ(forged.find("\nFAKE"), std::string::npos) << forged;
    for (const char* shown : {"Window plain\\nFAKE", "Browser: browser\\nFAKE",
                              "Scroll bar: bar\\nFAKE", "area area\\nFAKE", "(bare\\nFAKE",
                              "at deep\\nFAKE", "below list\\nFAKE", "(bar\\nFAKE"}) {
        EXPECT_NE(forged.find(shown), std::string::npos) << shown << "\n" << forged;
    }
}

// Each element lists its child and fifteen references to it: 16^6 paths to the browser, but
// an explanation the size of seven elements, in words and as JSON.
TEST(Explain, AnElementListedManyTimesIsToldOnce) {
    json content = browser();
    for (int level = 6; level >= 1; --level) {
        // The loop builds from the innermost group outwards, so `child` is the id of what
        // `content` holds at that moment: "browser" at level 6, "g6" at level 5, down to "g2" at
        // level 1. The browser ends up at level 7, still within the depth searched.
        const std::string child = level == 6 ? "browser" : "g" + std::to_string(level + 1);
        json children = json::array({content});
        for (int i = 0; i < 15; ++i) children.push_back("#" + child);
        content = {
            {"id", "g" + std::to_string(level)}, {"role", "AXGroup"}, {"children", children}};
    }
    for (const bool asJson : {false, true}) {
        SCOPED_TRACE(asJson ? "json" : "words");
        const Output output = explainInput(dialog(content).dump(), asJson);
        ASSERT_EQ(output.status, 0) << output.err;
        // The bound is generous for seven elements but far below what one line for each of the
        // 16,777,216 paths would take, so a search that tells an element once per path cannot
        // pass.
        EXPECT_LT(output.out.size(), 8192u) << output.out;
        EXPECT_NE(output.out.find("written"), std::string::npos) << output.out;
    }
}

TEST(Explain, ReadsAWindowOrAScenarioAsWellAsACapture) {
    const json single = window({{"identifier", "save-panel"}}, browser());
    json scenario = json::parse(R"({"permission": true,
      "apps": [{"pid": 77, "name": "TextEdit", "windows": [{"role": "AXWindow"}]}],
      "events": [{"at": 1, "sheet": {"pid": 77, "window": 0, "sheet": {"role": "AXSheet"}}}]})");
    // The browser goes into the sheet that the event opens, not into the window listed under
    // "apps". A candidate therefore appears only if the events are played before the desktop is
    // explained. The first "sheet" is the event, the second the element it adds.
    scenario["events"][0]["sheet"]["sheet"]["children"] = {browser()};
    for (const json& document : {single, scenario}) {
        const Output output = explainInput(document.dump(), true);
        ASSERT_EQ(output.status, 0) << output.err;
        const json candidates = json::parse(output.out)["applications"][0]["candidates"];
        ASSERT_EQ(candidates.size(), 1u) << output.out;
        EXPECT_EQ(candidates[0]["decision"], "written");
    }
}

TEST(Explain, AFileThatDescribesNoDesktopExitsWithStatusTwo) {
    struct Case {
        std::string input;
        std::string message;
    };
    // Each message is matched from its start. Those ending in a line break fix the whole first
    // line; the others stop where the wording of the parser or of the check begins.
    const std::vector<Case> cases = {
        {"{", "<stdin>: not valid JSON: "},
        {R"({"windows": [{"role": 3}]})", "<stdin>: windows[0].role: expected a string\n"},
        {R"({"role": "AXWindow", "children": 2})", "<stdin>: window.children: expected an array\n"},
        {R"({"apps": [{"name": "x"}]})", "<stdin>: apps[0].pid: "},
        {R"({"pid": "431", "windows": []})", "<stdin>: pid: "},
        // A capture's keys are checked as a scenario's are.
        {R"({"pid": 431, "windwos": []})", "<stdin>: windwos: unknown key\n"},
        {R"({"pid": 431, "Windows": []})", "<stdin>: Windows: unknown key\n"},
        {R"({"capture": {"elements": 0}, "Windows": []})", "<stdin>: Windows: unknown key\n"},
        {R"({"pid": 431, "policy": 3, "windows": []})",
         "<stdin>: policy: expected an activation policy: 0, 1 or 2\n"},
        {R"({"bundle": 1, "windows": []})", "<stdin>: bundle: expected a string or null\n"},
        {"{}",
         "<stdin>: an empty object: expected a capture, a window's element tree or a "
         "scenario\n"},
        {R"({"apps": [{"pid": 5}], "events": [{"at": 1, "terminate": 5}]})",
         "<stdin>: no application is running at the end of the scenario: nothing to fix\n"},
        // A bundle object is a scenario's, as the run reads it; a bundle path is a capture's.
        {R"({"bundle": {"path": "/Applications/Tarvello.app"}})",
         "<stdin>: no application is running at the end of the scenario: nothing to fix\n"},
        {R"({"defaults": {}, "instances": [], "loginItem": {"calls": [], "status": 0}})",
         "<stdin>: this is a report of a run (it has \"instances\"), not a capture, a window's "
         "element tree or a scenario\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.input);
        const Output output = explainInput(test.input, false);
        EXPECT_EQ(output.status, 2);
        EXPECT_TRUE(output.err.starts_with(test.message)) << output.err;
        // Nothing may reach the output stream on failure, so a caller reading it never gets half
        // an explanation.
        EXPECT_EQ(output.out, "");
    }
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(simulatorMain({"--explain", "/nonexistent/capture.json"}, in, out, err), 2);
    EXPECT_TRUE(err.str().starts_with("/nonexistent/capture.json: cannot be read")) << err.str();
    // Three wrong command lines: "--json" without "--explain", "--explain" without a file, and
    // "--explain" with two. They share status 2 with unreadable input.
    for (const std::vector<std::string>& misuse : std::vector<std::vector<std::string>>{
             {"--json"}, {"--explain"}, {"--explain", "a.json", "b.json"}}) {
        std::ostringstream usageOut, usageErr;
        EXPECT_EQ(simulatorMain(misuse, in, usageOut, usageErr), 2) << misuse[0];
    }
}

// No Tarvello runs, so the simulated Tarvello's own pid is as good as any other.
TEST(Explain, ACaptureMayHaveAnyPid) {
    const json capture = {{"pid", 4242}, {"windows", {dialog(browser())}}};
    const Output output = explainInput(capture.dump(), true);
    ASSERT_EQ(output.status, 0) << output.err;
    const json application = json::parse(output.out)["applications"][0];
    EXPECT_EQ(application["pid"], 4242);
    EXPECT_EQ(application["candidates"][0]["decision"], "written");
}

// Never granted or withdrawn, the permission is missing the same way: every request is refused
// and nothing is written.
TEST(Explain, WithoutThePermissionEveryRequestIsRefused) {
    json never = {{"permission", false},
                  {"apps", {{{"pid", 431}, {"windows", {dialog(browser())}}}}}};
    // Copied before it is changed, so the two scenarios differ in nothing but how the permission
    // comes to be missing: never held here, held and then taken away by the event at 1 there.
    json withdrawn = never;
    withdrawn["permission"] = true;
    withdrawn["events"] = {{{"at", 1}, {"permission", false}}};
    const Output told = explainInput(never.dump(), false);
    EXPECT_EQ(told.status, 0) << told.err;
    EXPECT_TRUE(told.out.starts_with(
        "Tarvello does not hold the accessibility permission at the end of the scenario: the "
        "system refuses each of its requests (-25211 API disabled).\n"))
        << told.out;
    EXPECT_EQ(explainInput(withdrawn.dump(), false).out, told.out);
    for (const json& scenario : {never, withdrawn}) {
        const json application =
            json::parse(explainInput(scenario.dump(), true).out)["applications"][0];
        EXPECT_EQ(application["windowsRead"], -25211);
        for (const json& request : application["requestList"]) {
            EXPECT_NE(request["operation"], "setAttributeValue");
        }
    }
}

// A read that fails is told with its code where it changes the story, in words and as JSON;
// an element that lacks an attribute is no failure.
TEST(Explain, AFailedReadIsToldWithItsCode) {
    json destroyed = window({{"id", "w"}}, browser());
    // Every read of a destroyed element fails, its role, identifier and subrole included. That
    // leaves the question open, so the words must say "not known to be a file dialog" and not that
    // it is none.
    destroyed["errors"] = {{"destroyed", true}};
    json areaFails = browser();
    // Both reads must fail to hide the bar: with the attribute alone failing, it could still be
    // found among the area's children by its orientation.
    areaFails["children"][0]["errors"] = {{"AXHorizontalScrollBar", -25204},
                                          {"AXChildren", -25204}};
    json valueTimesOut = browser();
    valueTimesOut["children"][0]["children"][0]["errors"] = {{"AXValue", -25204}};
    struct Row {
        const char* name;
        json application;
        std::string line;     // in the words
        const char* pointer;  // into the one application's explanation
        json expected;
    };
    const json kRoleFailed = {{{"element", "w"}, {"attribute", "AXRole"}, {"result", -25202}}};
    // Each application is explained twice, once in words and once as JSON, and both must tell the
    // same failure. A `line` that ends in a line break fixes the sentence to its end; the last row
    // stops early, since what matters there is the empty "failedReads".
    const Row rows[] = {
        {"a destroyed window",
         {{"windows", {destroyed}}},
         "  Window w: not known to be a file dialog, since these reads failed: \"AXRole\" of w "
         "(-25202 invalid element), \"AXIdentifier\" of w (-25202 invalid element), "
         "\"AXSubrole\" of w (-25202 invalid element).\n"
         "    These reads failed: \"AXChildren\" of w (-25202 invalid element).\n",
         "/windows/0/failedReads/0",
         kRoleFailed[0]},
        {"windows of the wrong kind",
         {{"windows", kNone}, {"errors", {{"AXWindows", "wrongType"}}}},
         "  Its windows (\"AXWindows\") read as a string, not a list of windows: nothing to look "
         "at.\n",
         "/windowsValue",
         "string"},
        {"an application without windows",
         {{"windows", kNone}},
         "  It has no windows.\n",
         "/windowsValue",
         "list"},
        {"a scroll area whose reads fail",
         {{"windows", {dialog(areaFails)}}},
         "    These reads failed: \"AXHorizontalScrollBar\" of area (-25204 cannot complete), "
         "\"AXChildren\" of area (-25204 cannot complete).\n",
         "/candidates/0/failedReads/1",
         {{"element", "area"}, {"attribute", "AXChildren"}, {"result", -25204}}},
        {"a value that times out",
         {{"windows", {dialog(valueTimesOut)}}},
         "    Its value (\"AXValue\") could not be read (-25204 cannot complete): nothing "
         "written.\n",
         "/candidates/0/decision",
         "no-value"},
        {"a window without identifier or subrole",
         {{"windows", {window({{"id", "plain"}}, browser())}}},
         "  Window plain: not a file dialog: its role is not",
         "/windows/0/failedReads",
         kNone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Output words = explainInput(row.application.dump(), false);
        ASSERT_EQ(words.status, 0) << words.err;
        EXPECT_NE(words.out.find(row.line), std::string::npos) << words.out;
        const json application =
            json::parse(explainInput(row.application.dump(), true).out)["applications"][0];
        // Compared whole, without only(), so an entry of "failedReads" may hold no keys beyond the
        // element, the attribute and the result.
        EXPECT_EQ(application.at(json::json_pointer(row.pointer)), row.expected) << application;
    }
}

}  // namespace
}  // namespace tarvello::simtool
