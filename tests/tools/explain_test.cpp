// tarvello-sim --explain: each decision of the dialog fix, told from the run itself.

#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "command_line.h"

namespace tarvello::simtool {
namespace {

using nlohmann::json;

struct Output {
    int status = 0;
    std::string out;
    std::string err;
};

Output explainInput(const std::string& input, bool asJson) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    std::vector<std::string> arguments = {"--explain", "-"};
    if (asJson) arguments.push_back("--json");
    const int status = simulatorMain(arguments, in, out, err);
    return {status, out.str(), err.str()};
}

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

json inside(json content, int levels, const std::string& role = "AXGroup") {
    for (int level = 0; level < levels; ++level) {
        content = {{"role", role}, {"children", {content}}};
    }
    return content;
}

json window(const json& extra, const json& content) {
    json element = {{"role", "AXWindow"}, {"children", {content}}};
    element.update(extra);
    return element;
}

json dialog(const json& content) {
    return window({{"subrole", "AXDialog"}}, content);
}

struct Case {
    const char* name;
    json application;
    json candidates;  // the explanation's, for the one application
};

json candidate(const char* kind, const char* reason, const char* path, const json& browserFound,
               const json& pruned, const json& scrollBar, const json& value, const char* decision) {
    return {
        {"kind", kind},     {"reason", reason},       {"path", path},   {"browser", browserFound},
        {"pruned", pruned}, {"scrollBar", scrollBar}, {"value", value}, {"decision", decision}};
}

const json kBrowserAt1 = {{"level", 1}, {"path", "browser"}};
const json kByAttribute = {{"how", "attribute"}, {"path", "bar"}};
const json kNone = json::array();

TEST(Explain, EveryDecisionOfTheFixIsTold) {
    json byOrientation = browser(1.0);
    byOrientation["children"][0].erase("horizontalScrollBar");
    byOrientation["children"][0]["children"] = {bar(0, "AXVerticalOrientation"), bar(1.0)};
    byOrientation["children"][0]["children"][0]["id"] = "vertical";
    json noArea = browser();
    noArea["children"][0]["role"] = "AXGroup";
    json failingWrite = browser(0.0);
    failingWrite["children"][0]["children"][0]["errors"] = {{"write", -25200}};
    const json listed = {{"id", "list"}, {"role", "AXList"}, {"children", {browser()}}};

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
        ASSERT_EQ(applications.size(), 1u);
        EXPECT_EQ(applications[0]["candidates"], test.candidates);
        EXPECT_GT(applications[0]["requests"], 0);
    }
}

TEST(Explain, TellsTheRunInWords) {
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
    EXPECT_TRUE(output.out.starts_with(expected)) << output.out;
    EXPECT_NE(output.out.find("    copyAttributeValue(bar, AXValue): ok\n"
                              "    setAttributeValue(bar, AXValue): ok\n"),
              std::string::npos);
}

TEST(Explain, ControlCharactersInNamesAreShownEscaped) {
    json panel = window({{"identifier", "save-panel"}}, browser());
    panel["id"] = "panel\x1b[2J";
    const Output output = explainInput(panel.dump(), false);
    ASSERT_EQ(output.status, 0) << output.err;
    EXPECT_EQ(output.out.find('\x1b'), std::string::npos) << output.out;
    EXPECT_NE(output.out.find("panel\\x1b[2J"), std::string::npos) << output.out;
}

// Each element lists its child and fifteen references to it: 16^6 paths to the browser, but
// an explanation the size of seven elements, in words and as JSON.
TEST(Explain, AnElementListedManyTimesIsToldOnce) {
    json content = browser();
    for (int level = 6; level >= 1; --level) {
        const std::string child = level == 6 ? "browser" : "g" + std::to_string(level + 1);
        json children = json::array({content});
        for (int i = 0; i < 15; ++i) children.push_back("#" + child);
        content = {{"id", "g" + std::to_string(level)}, {"role", "AXGroup"}, {"children", children}};
    }
    for (const bool asJson : {false, true}) {
        SCOPED_TRACE(asJson ? "json" : "words");
        const Output output = explainInput(dialog(content).dump(), asJson);
        ASSERT_EQ(output.status, 0) << output.err;
        EXPECT_LT(output.out.size(), 8192u) << output.out;
        EXPECT_NE(output.out.find("written"), std::string::npos) << output.out;
    }
}

TEST(Explain, ReadsAWindowOrAScenarioAsWellAsACapture) {
    const json single = window({{"identifier", "save-panel"}}, browser());
    json scenario = json::parse(R"({
      "apps": [{"pid": 77, "name": "TextEdit", "windows": [{"role": "AXWindow"}]}],
      "events": [{"at": 1, "sheet": {"pid": 77, "window": 0, "sheet": {"role": "AXSheet"}}}]})");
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
    const std::vector<Case> cases = {
        {"{", "<stdin>: not valid JSON: "},
        {R"({"windows": [{"role": 3}]})", "<stdin>: windows[0].role: expected a string\n"},
        {R"({"role": "AXWindow", "children": 2})", "<stdin>: window.children: expected an array\n"},
        {R"({"apps": [{"name": "x"}]})", "<stdin>: apps[0].pid: "},
        {R"({"pid": "431", "windows": []})", "<stdin>: pid: "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.input);
        const Output output = explainInput(test.input, false);
        EXPECT_EQ(output.status, 2);
        EXPECT_TRUE(output.err.starts_with(test.message)) << output.err;
        EXPECT_EQ(output.out, "");
    }
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(simulatorMain({"--explain", "/nonexistent/capture.json"}, in, out, err), 2);
    EXPECT_TRUE(err.str().starts_with("/nonexistent/capture.json: cannot be read")) << err.str();
    for (const std::vector<std::string>& misuse : std::vector<std::vector<std::string>>{
             {"--json"}, {"--explain"}, {"--explain", "a.json", "b.json"}}) {
        std::ostringstream usageOut, usageErr;
        EXPECT_EQ(simulatorMain(misuse, in, usageOut, usageErr), 2) << misuse[0];
    }
}

}  // namespace
}  // namespace tarvello::simtool
