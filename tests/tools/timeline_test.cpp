// The timeline tells what the user did, including actions that found nothing to act on, and
// its helpers show changes, long lines and commands readably.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "line_diff.h"
#include "runner.h"
#include "text_format.h"

namespace tarvello::runner {
namespace {

TEST(Timeline, ActionsThatFindNothingAreToldAndReported) {
    const auto scenario = nlohmann::json::parse(R"({
      "permission": true, "defaults": {"helpShown": true},
      "events": [
        {"at": 1, "click": "Switch On"},
        {"at": 2, "menu": "Open Settings…"},
        {"at": 3, "menu": "Help…"},
        {"at": 4, "click": "Switch On"},
        {"at": 5, "closeHelp": true},
        {"at": 6, "closeHelp": true},
        {"at": 7, "menu": "Help…"}
      ]})");
    std::ostringstream timeline;
    const RunResult result = runScenario(scenario, {}, "test", &timeline);
    ASSERT_EQ(result.error, "");
    const std::string text = timeline.str();
    for (const char* line : {
             "    1.000  the user clicks “Switch On” in the help window\n"
             "    1.000    nothing happens: the help window is not open\n",
             "    2.000    nothing happens: the menu has no item “Open Settings…” (its items: "
             "Enabled, Launch at Login, Help…, Quit Tarvello)\n",
             "    3.000  the help window opens:\n",
             "    4.000    nothing happens: the help window shows no “Switch On”\n",
             "    5.000  the help window closes\n",
             "    6.000    nothing happens: the help window is not open\n",
             "    7.000  the help window comes back:\n",
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    }
    EXPECT_EQ(result.report["unperformed"], nlohmann::json::parse(R"json([
      {"at": 1.0, "action": "click Switch On", "why": "the help window is not open"},
      {"at": 2.0, "action": "menu Open Settings…",
       "why": "the menu has no item “Open Settings…” (its items: Enabled, Launch at Login, Help…, Quit Tarvello)"},
      {"at": 4.0, "action": "click Switch On", "why": "the help window shows no “Switch On”"},
      {"at": 6.0, "action": "closeHelp", "why": "the help window is not open"}
    ])json"));
}

TEST(TextFormat, LineDiffKeepsWhatBothShare) {
    struct Case {
        std::vector<std::string> before;
        std::vector<std::string> after;
        std::vector<std::string> changes;
    };
    const std::vector<Case> cases = {
        {{"a", "b", "c"}, {"a", "b", "c"}, {}},
        {{"a", "b", "c"}, {"a", "x", "c"}, {"- b", "+ x"}},
        {{"a", "c"}, {"a", "b", "c"}, {"+ b"}},
        {{"a", "b", "c"}, {"c"}, {"- a", "- b"}},
        {{}, {"a"}, {"+ a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(lineDiff(c.before, c.after), c.changes);
}

TEST(TextFormat, LongLinesWrapAtSpacesAndKeepTheirIndent) {
    EXPECT_EQ(wrapped("  Quit Tarvello  ⌘Q", 30), std::vector<std::string>{"  Quit Tarvello  ⌘Q"});
    EXPECT_EQ(wrapped("  ▸ one two three four", 12),
              (std::vector<std::string>{"  ▸ one two", "    three", "    four"}));
    EXPECT_EQ(wrapped("unbreakable-word", 4), std::vector<std::string>{"unbreakable-word"});
}

TEST(TextFormat, NumbersAndCommandsReadBack) {
    EXPECT_EQ(decimal(0.0), "0");
    EXPECT_EQ(decimal(0.05), "0.05");
    EXPECT_EQ(milliseconds(12.0504), "12.050");
    EXPECT_EQ(roundedTime(0.1 + 0.2), 0.3);
    EXPECT_EQ(shellLine("/bin/sh", {"-c", "sleep 1; x", "/Applications/My App.app", "", "it's"}),
              "/bin/sh -c 'sleep 1; x' '/Applications/My App.app' '' 'it'\\''s'");
}

}  // namespace
}  // namespace tarvello::runner
