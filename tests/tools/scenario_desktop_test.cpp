// What the simulated desktop of a scenario does as a Mac does: the user defaults it starts
// with, registrations the system answers, processes that come and go.

#include <gtest/gtest.h>

#include <string>

#include "tell/run_and_tell.h"

namespace tarvello::simtool {
namespace {

nlohmann::json reportOf(const std::string& scenario) {
    const RunResult result = runScenario(nlohmann::json::parse(scenario), {}, "test", nullptr);
    EXPECT_EQ(result.error, "");
    return result.report;
}

bool helpOpenedAtStart(const nlohmann::json& report) {
    return !report["instances"][0]["help"].is_null();
}

// "helpShown" is read with boolForKey:, so a number or a string answers as the Mac reads it.
TEST(ScenarioDesktop, DefaultsOfEveryKindReadAsTheMacReadsThem) {
    struct Case {
        const char* helpShown;
        bool readsTrue;
    };
    const Case cases[] = {
        {"true", true},      {"false", false},   {"1", true},        {"0", false},
        {"-2.5", true},      {"0.0", false},     {R"("YES")", true}, {R"("1")", true},
        {R"("true")", true}, {R"("NO")", false}, {R"("0")", false},  {R"("yes please")", false},
        {"[true]", false},   {"null", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.helpShown);
        const nlohmann::json report =
            reportOf(std::string(R"({"defaults": {"helpShown": )") + c.helpShown + "}}");
        EXPECT_EQ(helpOpenedAtStart(report), !c.readsTrue);
        // The program writes "helpShown" only when it opens the help window itself.
        const nlohmann::json kept = nlohmann::json::parse(c.helpShown);
        EXPECT_EQ(report["defaults"]["helpShown"], c.readsTrue ? kept : nlohmann::json(true));
    }
}

// The observer of an application that answers -25209 hears its sheets, and the report says
// it is observed, as the timeline does.
TEST(ScenarioDesktop, AnAlreadyRegisteredAnswerLeavesTheApplicationObserved) {
    const nlohmann::json report = reportOf(R"({
      "permission": true, "defaults": {"helpShown": true},
      "apps": [{"pid": 431, "name": "TextEdit",
                "notifications": {"AXWindowCreated": -25209, "AXSheetCreated": -25209},
                "windows": [{"role": "AXWindow"}]}],
      "events": [{"at": 1, "sheet": {"pid": 431, "window": 0, "sheet": {
        "role": "AXSheet", "children": [{"role": "AXBrowser", "children": [
          {"role": "AXScrollArea", "children": [
            {"id": "bar", "role": "AXScrollBar", "orientation": "AXHorizontalOrientation",
             "value": 0}]}]}]}}}]})");
    EXPECT_EQ(report["observed"], nlohmann::json::array({431}));
    ASSERT_EQ(report["writes"].size(), 1u);
    EXPECT_EQ(report["writes"][0]["at"], 1.05);
}

}  // namespace
}  // namespace tarvello::simtool
