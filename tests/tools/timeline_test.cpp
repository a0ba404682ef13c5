// The timeline tells what the user did, including actions that found nothing to act on, and
// its helpers show changes, long lines and commands readably.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tell/line_diff.h"
#include "tell/run_and_tell.h"
#include "words/escaping.h"
#include "words/numbers.h"
#include "words/wrapping.h"

namespace tarvello::simtool {
namespace {

// With helpShown set, the run starts with the help window closed, so the click at 1 s and the
// second closeHelp at 6 s have no window to act on. The item at 2 s is not in the menu, and at 4 s
// the window is open but has no such button. The events at 3, 5 and 7 s do work: they open, close
// and reopen the window.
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
    // These are looked up as pieces of the text, so their order is not checked; the time at the
    // start of a line pins when it was told. A "nothing happens" line stands two spaces deeper
    // than the action it answers.
    for (const char* line : {
             "    1.000  the user clicks “Switch On” in the help window\n"
             "    1.000    nothing happens: the help window is not open\n",
             "    2.000    nothing happens: the menu has no item “Open Settings…” (its items: "
             "Enabled, Launch at Login, Help…, Quit Tarvello)\n",
             "    3.000  the help window opens:\n",
             "    4.000    nothing happens: the help window shows no “Switch On”\n",
             "    5.000  the help window closes\n",
             "    6.000    nothing happens: the help window is not open\n",
             "    7.000  the help window comes back as it was last shown\n",
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    }
    // Comparing the whole array also shows that the actions that worked, at 3, 5 and 7 s, are left
    // out and that the failures stand in order of time.
    EXPECT_EQ(result.report["unperformed"], nlohmann::json::parse(R"json([
      {"at": 1.0, "action": "click Switch On", "why": "the help window is not open"},
      {"at": 2.0, "action": "menu Open Settings…",
       "why": "the menu has no item “Open Settings…” (its items: Enabled, Launch at Login, Help…, Quit Tarvello)"},
      {"at": 4.0, "action": "click Switch On", "why": "the help window shows no “Switch On”"},
      {"at": 6.0, "action": "closeHelp", "why": "the help window is not open"}
    ])json"));
}

// Runs a scenario and hands back only its timeline. A failed run is noted with EXPECT because
// gtest's ASSERT returns without a value and cannot be used in a function that returns one; the
// caller then goes on with whatever text was written.
std::string timelineOf(const std::string& scenario, bool bold = false) {
    std::ostringstream timeline;
    const RunResult result =
        runScenario(nlohmann::json::parse(scenario), {}, "test", &timeline, bold);
    EXPECT_EQ(result.error, "");
    return timeline.str();
}

// Looks for each string anywhere in the text, so separate strings say nothing about order. One
// string may span several lines, which then must follow each other directly, and a closing newline
// in it pins the end of the line.
void expectLines(const std::string& text, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    }
}

// The events a soak's run is written with: successive registration results at the start and
// from an event on, the login item service's answers changing, and a sheet closed alone.
TEST(Timeline, RegistrationsTheLoginItemServiceAndASheetClosedAloneChangeTheDesktop) {
    std::ostringstream timeline;
    // The attempts to register come at 0, 3 and 6 s and use up one answer of a list each time. At
    // 0 s both lists give -25204. The event at 3 s takes effect before the attempt of the same
    // moment, which therefore meets -25207 for windows, with the second -25204 for sheets. The
    // attempt at 6 s gets the sheet list's last answer, 0, and "until" leaves room for it.
    const RunResult result = runScenario(nlohmann::json::parse(R"({
      "permission": true, "defaults": {"helpShown": true},
      "apps": [{"pid": 431, "name": "TextEdit",
                "notifications": {"AXWindowCreated": [-25204, 0],
                                  "AXSheetCreated": [-25204, -25204, 0]},
                "windows": [{"id": "doc", "role": "AXWindow", "subrole": "AXStandardWindow"}]}],
      "events": [
        {"at": 1, "sheet": {"pid": 431, "window": 0, "sheet": {"id": "s", "role": "AXSheet"}}},
        {"at": 2, "close": {"pid": 431, "window": 0, "sheet": true}},
        {"at": 3, "registrations": {"pid": 431, "notifications": {"AXWindowCreated": -25207}}},
        {"at": 4, "loginItem": {"failRegister": true}},
        {"at": 5, "menu": "Launch at Login"}
      ], "until": 8})"),
                                         {}, "test", &timeline);
    ASSERT_EQ(result.error, "");
    expectLines(
        timeline.str(),
        {"running: TextEdit (431): 1 window, AXSheetCreated gives -25204, -25204, then 0, "
         "AXWindowCreated gives -25204, then 0\n",
         "    2.000  TextEdit (431) closes the sheet on window 0\n",
         "    3.000  from now on, registering with TextEdit (431): AXWindowCreated gives "
         "-25207\n",
         "    3.000  Tarvello's registration with TextEdit (431) fails (-25207 notification "
         "unsupported, -25204 cannot complete): failure 2 in a row\n",
         "    4.000  the system's login item service from now on: registering fails\n",
         "    5.000  Tarvello registers its login item: the system refuses\n",
         "    6.000  Tarvello observes TextEdit (431) for new windows and sheets\n"});
    // Only "doc" is left at the end, since the sheet "s" was closed at 2 s. A named element
    // without a value is reported as null rather than left out.
    EXPECT_EQ(result.report["values"], nlohmann::json::parse(R"({"431": {"doc": null}})"));
    EXPECT_EQ(result.report["observed"], nlohmann::json::array({431}));
}

// Why a window goes unfixed when the window is not to blame, error codes by name, and a
// registration that keeps failing the same way told in full only once.
TEST(Timeline, SaysWhyWindowsGoUnfixedAndNamesTheCodes) {
    // Archiver refuses both notifications with the same code at 0 and at 3 s, so the second
    // failure is told as "fails again" without its codes. Its window at 1 s falls between the two
    // attempts, while nothing is observed there. TextEdit is observed, but "Enabled" at 4 s
    // switches the program off before the sheet comes at 5 s.
    const std::string text = timelineOf(R"({
      "permission": true, "defaults": {"helpShown": true},
      "apps": [{"pid": 431, "name": "TextEdit", "windows": [{"role": "AXWindow"}]},
               {"pid": 903, "name": "Archiver",
                "notifications": {"AXWindowCreated": -25207, "AXSheetCreated": -25207}}],
      "events": [{"at": 1, "open": {"pid": 903, "window": {"role": "AXWindow"}}},
                 {"at": 4, "menu": "Enabled"},
                 {"at": 5, "sheet": {"pid": 431, "window": 0, "sheet": {"role": "AXSheet"}}}],
      "until": 7})");
    expectLines(text, {
                          "    0.000  Tarvello's registration with Archiver (903) fails (-25207 "
                          "notification unsupported, -25207 notification unsupported): failure 1 "
                          "in a row\n",
                          "    1.000    Tarvello is not told of the window: it does not observe "
                          "Archiver (903)\n",
                          "    3.000  Tarvello's registration with Archiver (903) fails again: "
                          "failure 2 in a row\n",
                          "    5.000    Tarvello leaves the sheet alone: it is switched off "
                          "(“Enabled” in the menu)\n",
                      });
}

// A scenario of TextEdit with a document window and, at 2 s, these events.
std::string textEditWith(const std::string& events) {
    // The events are pasted in as text: several need commas between them, and each brings its own
    // time. The run ends at 6 s, well after 3.300 s, when the last check of an event at 2 s is
    // told. "letter" and "cols" have ids so that events can refer to them.
    return R"({"permission": true, "defaults": {"helpShown": true},
      "apps": [{"pid": 431, "name": "TextEdit",
                "windows": [{"id": "letter", "role": "AXWindow",
                             "children": [{"id": "cols", "role": "AXGroup"}]}]}],
      "events": [)" +
           events + R"(], "until": 6})";
}

// A sheet whose browser holds its horizontal bar at this value.
std::string sheetAt(const std::string& value) {
    // The value is pasted in as raw JSON, so a test decides its exact digits. "#bar" refers to the
    // child with that id, which makes the attribute and the child one and the same element. The
    // last two braces close the outer "sheet" object and the event; a test that adds a key to that
    // object cuts them off first.
    return R"({"at": 2, "sheet": {"pid": 431, "window": 0, "sheet": {"role": "AXSheet",
      "children": [{"role": "AXBrowser", "children": [{"role": "AXScrollArea",
        "horizontalScrollBar": "#bar",
        "children": [{"id": "bar", "role": "AXScrollBar", "value": )" +
           value + "}]}]}]}}}";
}

// One scenario with the pieces its timeline has to hold; "what" names the case in a failure
// message.
struct TimelineCase {
    const char* what;
    std::string scenario;
    std::vector<std::string> lines;
};

// A missing line does not stop the loop, so one run of the test reports the failures of all cases,
// each under its name.
void expectCases(const std::vector<TimelineCase>& cases) {
    for (const TimelineCase& c : cases) {
        SCOPED_TRACE(c.what);
        expectLines(timelineOf(c.scenario), c.lines);
    }
}

// Why a dialog was left as it was: what an event's checks found, told once after the last.
TEST(Timeline, SaysOnceWhatAnEventsChecksFoundWhenTheyWroteNothing) {
    // The sheet comes at 2 s, its first check at 2.050 and its fifth and last at 3.300, which is
    // when the summary is told. Three notifications bring three times five checks, 15, yet one
    // summary: the expected piece runs straight on into the end of the run, so no second one can
    // stand between. In the last case the permission goes at 1 s, before the sheet, and the
    // refusal is given as the reason instead of what the dialog holds.
    expectCases({
        {"no browser yet",
         textEditWith(R"({"at": 2, "sheet": {"pid": 431, "window": 0,
                          "sheet": {"id": "save", "role": "AXSheet"}}})"),
         {"    3.300  Tarvello's checks of TextEdit (431) from 2.050 wrote nothing: save has no "
          "browser (5 checks)\n"}},
        {"announced three times",
         textEditWith(R"({"at": 2, "sheet": {"pid": 431, "window": 0,
                          "sheet": {"id": "save", "role": "AXSheet"},
                          "notify": ["AXSheetCreated", "AXSheetCreated", "AXSheetCreated"]}})"),
         {"    3.300  Tarvello's checks of TextEdit (431) from 2.050 (3 notifications) wrote "
          "nothing: save has no browser (15 checks)\n    6.000  end of the run"}},
        {"at the edge already",
         textEditWith(sheetAt("1")),
         {"    3.300  Tarvello's checks of TextEdit (431) from 2.050 wrote nothing: bar is at the "
          "right edge already (5 checks)\n"}},
        {"no file dialog",
         textEditWith(R"({"at": 2, "open": {"pid": 431, "window": {"role": "AXWindow"}}})"),
         {"    3.300  Tarvello's checks of TextEdit (431) from 2.050 wrote nothing: none of its "
          "windows is an Open or Save dialog\n"}},
        {"permission withdrawn",
         textEditWith(R"({"at": 1, "permission": false}, )" + sheetAt("0")),
         {"    3.300  Tarvello's checks of TextEdit (431) from 2.050 wrote nothing: its requests "
          "were refused (-25211 API disabled)\n"}},
    });
}

// A fixed dialog needs no explaining, also when a second notification finds it at the edge.
TEST(Timeline, SaysNothingOfChecksAfterAFix) {
    const std::string sheet = sheetAt("0");
    // Cutting the last two characters reopens the outer "sheet" object of the event, so that
    // "alsoWindowCreated" becomes a key of it; the two braces added after the key close the object
    // and the event again.
    const std::string text = timelineOf(
        textEditWith(sheet.substr(0, sheet.size() - 2) + R"(, "alsoWindowCreated": true}})"));
    expectLines(text, {"    2.050  Tarvello scrolls a dialog of TextEdit (431) to the right edge: "
                       "bar 0 → 1\n"});
    // The phrase must be missing from the whole timeline. Later checks find the bar at 1 and write
    // nothing, but the first one at 2.050 had already fixed the dialog.
    EXPECT_EQ(text.find("wrote nothing"), std::string::npos) << text;
}

// The menu and the icon wait with the main thread; the line before them says on whom.
TEST(Timeline, SaysHowLongTarvelloWaitedOnAnApplication) {
    // In both cases the line about the wait and the line it held up are one expected piece, so
    // they must be neighbours and carry the same time. The silent application costs 0.500 s, twice
    // the 0.25 s messaging timeout, and the slow one 0.010 s, twice its latency of 0.005 s.
    expectCases({
        {"does not answer",
         R"({"permission": true, "apps": [{"pid": 655, "name": "Mail", "unresponsive": true}]})",
         {"    0.500  Tarvello waited 0.500 s on Mail (655) and did nothing else meanwhile\n"
          "    0.500  user default helpShown = true\n"}},
        {"slow",
         R"({"permission": true, "defaults": {"helpShown": true},
                     "apps": [{"pid": 431, "name": "TextEdit", "latency": 0.005}]})",
         {"    0.010  Tarvello waited 0.010 s on TextEdit (431) and did nothing else meanwhile\n"
          "    0.010  menu-bar icon: bright (opacity 1)\n"}},
    });
}

// A notification's checks wait on their queue behind the checks of a slow application, and the
// dialog with them: the line says behind whom and how long, also when they never begin.
TEST(Timeline, SaysWhomAnApplicationsChecksWaitedBehind) {
    // Puts Mail's properties and the time of its new window into a scenario where TextEdit's sheet
    // comes at 2 s. Moving Mail's window decides whether its checks are still holding the queue
    // when those of TextEdit fall due.
    const auto mailThen = [](const std::string& mail, const std::string& at) {
        return R"({"permission": true, "defaults": {"helpShown": true},
          "apps": [{"pid": 431, "name": "TextEdit", "windows": [{"role": "AXWindow"}]},
                   {"pid": 655, "name": "Mail", )" +
               mail + R"(}],
          "events": [{"at": )" +
               at + R"(, "open": {"pid": 655, "window": {"role": "AXWindow"}}},
                     )" +
               sheetAt("0") + R"(],
          "until": 5})";
    };
    // In the first case Mail's check starts at 1.99 + 0.05 = 2.04 s and gives up after the timeout
    // of 0.25 s, at 2.290. The wait told is 0.290 s because it counts from the notification at
    // 2.000, not from 2.050, when the check was due. In the second case a latency of 0.2 s stays
    // below the timeout, so Mail's requests are answered slowly instead of failing, and their sum
    // holds the queue until the run ends, 3.000 s after the notification.
    expectCases({
        {"busy after its window",
         mailThen(R"("busyAfterEvent": 0.4, "windows": [{"role": "AXWindow"}])", "1.99"),
         {"    2.290  Tarvello's checks of TextEdit (431) begin 0.290 s after its notification, "
          "behind those of Mail (655)\n"
          "    2.290  Tarvello scrolls a dialog of TextEdit (431) to the right edge: bar 0 → 1\n"}},
        {"slow with many windows",
         mailThen(R"("latency": 0.2, "windows": [{"role": "AXWindow"}, {"role": "AXWindow"},
                                                 {"role": "AXWindow"}, {"role": "AXWindow"}])",
                  "1.99"),
         {"    5.000  Tarvello's checks of TextEdit (431) have not begun 3.000 s after its "
          "notification: they wait behind those of Mail (655)\n"
          "    5.000  end of the run"}},
    });
    // Mail's checks held the queue before the sheet, not after.
    const std::string before =
        timelineOf(mailThen(R"("busyAfterEvent": 0.4, "windows": [{"role": "AXWindow"}])", "1"));
    // Mail's window comes at 1 s here, so its check runs from 1.050 to 1.300 and is over before
    // the sheet arrives at 2 s. Without this line the test could pass because Mail had not been
    // checked at all.
    expectLines(before, {"    1.300  Tarvello gets no answer from Mail (655)"});
    EXPECT_EQ(before.find("behind those of"), std::string::npos) << before;
}

// Counts agree with their nouns, a subtree counts all its elements, numbers print as what they
// are, and every named element has its value at the end, as in the report.
TEST(Timeline, WordsAndNumbersReadAsTheyAre) {
    // The first case gives "1 request" in the singular: the check at 2.050 gets no answer for 0.25
    // s and is told at 2.300. In the second, one group with two children counts as 3 elements. A
    // time of -0.0 prints as 0.000, without a sign. The bar at 0.9989999999999999 lies just below
    // 0.999, the limit for a fix, and rounding it in print would hide why it was moved.
    expectCases({
        {"one request failed",
         R"({"permission": true, "defaults": {"helpShown": true},
             "apps": [{"pid": 431, "name": "TextEdit", "busyAfterEvent": 0.3, "latency": 0.005,
                       "windows": [{"role": "AXWindow"}]}],
             "events": [)" +
             sheetAt("0") + "]}",
         {"    2.300  Tarvello gets no answer from TextEdit (431): 1 request failed with -25204 "
          "cannot complete\n"}},
        {"a subtree",
         textEditWith(R"({"at": 2, "grow": {"pid": 431, "id": "cols", "children": [
             {"role": "AXGroup", "children": [{"role": "AXImage"}, {"role": "AXTextField"}]}]}})"),
         {"    2.000  content arrives in cols of TextEdit (431): 3 elements, unannounced\n"}},
        {"an element by its id, at minus zero",
         textEditWith(R"({"at": -0.0, "grow": {"pid": 431, "id": "cols", "children": [
             {"id": "pic", "role": "AXImage"}]}},
             {"at": 2, "grow": {"pid": 431, "id": "letter", "children": ["#pic"]}})"),
         {"    0.000  content arrives in cols of TextEdit (431): 1 element, unannounced\n",
          "    2.000  content arrives in letter of TextEdit (431): 1 element, unannounced\n"}},
        {"a window by its id",
         textEditWith(R"({"at": 2, "open": {"pid": 431, "window": "#letter"}})"),
         {"    2.000  TextEdit (431) opens window 1 (element letter)\n"}},
        {"a number as it is",
         textEditWith(sheetAt("0.9989999999999999")),
         {"    2.050  Tarvello scrolls a dialog of TextEdit (431) to the right edge: bar "
          "0.9989999999999999 → 1\n",
          "             TextEdit (431): bar 1, cols (no number), letter (no number)\n"}},
    });
}

// Bold text is bold on a terminal and plain elsewhere, never shown as markers; symbols have
// names, in the report too.
TEST(Timeline, BoldIsBoldOrPlainAndSymbolsHaveNames) {
    const std::string scenario = R"({"until": 1})";
    const std::string plain = timelineOf(scenario);
    EXPECT_EQ(plain.find("**"), std::string::npos);
    // The scenario grants no permission, so the help window opens with its request for one. The
    // name of the setting is marked bold in the text, which makes it the place to look for
    // leftover markers.
    expectLines(plain, {"(app icon) Tarvello (warning sign) Permission needed",
                        "(on macOS 14 to 26: Accessibility)"});
    const std::string bold = timelineOf(scenario, true);
    EXPECT_EQ(bold.find("**"), std::string::npos);
    // The terminal codes stand directly around the word: 1 turns bold on and 22 goes back to
    // normal weight.
    expectLines(bold, {"(on macOS 14 to 26: \x1b[1mAccessibility\x1b[22m)"});
    // Without a stream no timeline is written, but the report is still built, and its texts name
    // the symbols in the same way.
    const RunResult result = runScenario(nlohmann::json::parse(scenario), {}, "test", nullptr);
    EXPECT_EQ(result.report["instances"][0]["help"]["text"][0],
              "(app icon) Tarvello (warning sign) Permission needed [Open Settings]");
}

// Names and ids are the file's: no markup, no spaces taken out, a long line broken between
// elements; a text of the program that holds one keeps its spaces too.
TEST(Timeline, NamesFromTheFileShowAsWritten) {
    // The names hold what the program's own texts use as markup, and runs of spaces that a
    // wrapping by words could shrink. The two long ids do not fit on one line together and force
    // the breaks.
    const std::string text = timelineOf(R"({
      "bundle": {"path": "/Applications/Tarvello.app",
                 "info": {"CFBundleShortVersionString": "2.0   beta", "CFBundleVersion": "7"}},
      "apps": [{"pid": 5, "name": "Fast**Draw**", "windows": [{"role": "AXWindow", "children": [
        {"id": "a**b**", "role": "AXScrollBar", "value": 0},
        {"id": "x   y", "role": "AXScrollBar", "value": 0.5},
        {"id": "a-long-id-that-takes-up-a-good-part-of-a-line-by-itself", "role": "AXScrollBar"},
        {"id": "another-long-id-that-takes-up-a-good-part-of-a-line", "role": "AXScrollBar"}
      ]}]}],
      "until": 1})");
    // The values stand in byte order of their ids, so "a**b**" comes before "a-long…" because '*'
    // sorts before '-'. A break comes after an element's comma, not inside an element, and the
    // lines that follow are indented two spaces more.
    expectLines(text,
                {"    1.000  values at the end:\n"
                 "             Fast**Draw** (5): a**b** 0,\n"
                 "               a-long-id-that-takes-up-a-good-part-of-a-line-by-itself (no "
                 "number),\n"
                 "               another-long-id-that-takes-up-a-good-part-of-a-line (no number), "
                 "x   y 0.5\n",
                 "Version 2.0   beta (7)"});
}

// A name from a file can hold anything: the timeline shows it escaped, so it neither breaks a
// line nor reaches the terminal as a command.
TEST(Timeline, ControlCharactersInNamesAreShownEscaped) {
    const auto scenario = nlohmann::json::parse(R"({
      "apps": [{"pid": 431, "name": "Text\u001b[2J\nEdit\u0085"}],
      "events": [{"at": 1, "menu": "Enab\u0007led"}]})");
    std::ostringstream timeline;
    ASSERT_EQ(runScenario(scenario, {}, "test", &timeline).error, "");
    const std::string text = timeline.str();
    EXPECT_NE(text.find("running: Text\\x1b[2J\\nEdit\\xc2\\x85 (431): "), std::string::npos)
        << text;
    EXPECT_NE(text.find("the user chooses “Enab\\x07led” in the menu"), std::string::npos) << text;
    // The timeline is not bold here, so it has no terminal codes of its own, and an escape byte in
    // it could only come from the name.
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\a'), std::string::npos);
}

// Valid UTF-8 that can be seen passes unchanged. A tab, line feed or carriage return gets its
// short escape, and other bytes are written as \x with two hex digits, one byte at a time.
TEST(TextFormat, PrintableKeepsUtf8AndEscapesTheRest) {
    EXPECT_EQ(printable("a “b” → c"), "a “b” → c");
    EXPECT_EQ(printable("tab\there\r\n"), "tab\\there\\r\\n");
    // The length is given because a string made from the bare literal would end at the zero byte
    // and lose "end".
    EXPECT_EQ(printable(std::string("nul\0end", 7)), "nul\\x00end");
    // A lone continuation byte, a truncated sequence, an overlong form and a surrogate.
    EXPECT_EQ(printable("\x80 \xe2\x86 \xc0\xaf \xed\xa0\x80"),
              "\\x80 \\xe2\\x86 \\xc0\\xaf \\xed\\xa0\\x80");
    // A byte-order mark and a right-to-left override, which would not show.
    EXPECT_EQ(printable("\xef\xbb\xbf"
                        "key \xe2\x80\xae"
                        "ab"),
              "\\xef\\xbb\\xbfkey \\xe2\\x80\\xaeab");
}

// Only the changes are listed, without the lines around them. For a replaced line the removal
// comes before the addition, as in "- b", "+ x", and two equal texts give an empty list.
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

// The width counts characters, not bytes: "  ▸ one two" has 11 characters but 13 bytes and still
// fits into 12. Lines after the first are indented two spaces deeper than the text itself.
TEST(TextFormat, LongLinesWrapAtSpacesAndKeepTheirIndent) {
    EXPECT_EQ(wrapped("  Quit Tarvello  ⌘Q", 30), std::vector<std::string>{"  Quit Tarvello  ⌘Q"});
    EXPECT_EQ(wrapped("  ▸ one two three four", 12),
              (std::vector<std::string>{"  ▸ one two", "    three", "    four"}));
    // A word longer than the width stays whole and sticks out, as there is no space to break at.
    EXPECT_EQ(wrapped("unbreakable-word", 4), std::vector<std::string>{"unbreakable-word"});
    // Spaces inside a line keep their number, and those at the break are dropped: "  one   two"
    // takes 11 of 14 characters, and "three" no longer fits.
    EXPECT_EQ(wrapped("  one   two    three", 14),
              (std::vector<std::string>{"  one   two", "    three"}));
}

// decimal gives as many digits as it takes to read the same double back, so 0.1 + 0.2 shows its
// last digit.
TEST(TextFormat, NumbersAndCommandsReadBack) {
    EXPECT_EQ(decimal(0.0), "0");
    EXPECT_EQ(decimal(0.05), "0.05");
    EXPECT_EQ(decimal(0.9989999999999999), "0.9989999999999999");
    EXPECT_EQ(decimal(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(counted(1, "request"), "1 request");
    EXPECT_EQ(counted(2, "request"), "2 requests");
    EXPECT_EQ(milliseconds(12.0504), "12.050");
    // A small negative time rounds to zero and must lose its sign as well.
    EXPECT_EQ(milliseconds(-0.0004), "0.000");
    // The sum is a little more than 0.3; rounding has to give exactly the double that the literal
    // 0.3 stands for, as the comparison allows no tolerance.
    EXPECT_EQ(roundedTime(0.1 + 0.2), 0.3);
    // Arguments with a space or a semicolon are put in single quotes, and so is an empty one,
    // which would vanish otherwise. A quote inside closes the quoted part, is escaped and opens a
    // new one.
    EXPECT_EQ(shellLine("/bin/sh", {"-c", "sleep 1; x", "/Applications/My App.app", "", "it's"}),
              "/bin/sh -c 'sleep 1; x' '/Applications/My App.app' '' 'it'\\''s'");
}

}  // namespace
}  // namespace tarvello::simtool
