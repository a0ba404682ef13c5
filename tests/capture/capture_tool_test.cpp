// tarvello-capture's command line, on the simulated desktop: what it needs, what it names, where
// it writes.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../platform/sim/accessibility_test_support.h"
#include "capture/capture_tool.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/workspace_control.h"

namespace tarvello::capture {
namespace {

using nlohmann::json;
using platform::Pid;
using sim::AccessibilityTest;

// What one run of the tool left behind. waits holds the delays it asked for, in seconds and in
// order; it is empty when it asked for none.
struct Output {
    int status = 0;
    std::string out;
    std::string err;
    std::vector<double> waits;
};

Output run(const std::vector<std::string>& arguments, std::optional<Pid> frontmost = 431) {
    Output output;
    CaptureHost host;
    host.frontmost = [frontmost] { return frontmost; };
    // The delay is recorded instead of slept, so a five-second default costs the tests nothing.
    host.wait = [&output](double seconds) { output.waits.push_back(seconds); };
    std::ostringstream out;
    std::ostringstream err;
    output.status = captureMain(arguments, host, out, err);
    output.out = out.str();
    output.err = err.str();
    return output;
}

class CaptureTool : public AccessibilityTest {
  protected:
    void SetUp() override {
        AccessibilityTest::SetUp();
        // The permission is granted for all tests here; the one about its absence takes it away
        // again.
        sim::setTrusted(true);
        load(431, {{"windows", {{{"role", "AXWindow"}, {"identifier", "save-panel"}}}}});
        load(512, {{"windows", json::array()}});
        // Two running applications share the name Preview, which makes that name ambiguous. Pid
        // 513 has no tree loaded, as the tool must refuse the name before it captures either.
        sim::setRunningApplications({{431, "/Applications/TextEdit.app", 0, "TextEdit"},
                                     {512, "/Applications/Preview.app", 0, "Preview"},
                                     {513, "/Applications/Preview.app", 0, "Preview"}});
    }
};

TEST_F(CaptureTool, UsageErrorsExitWithStatusTwo) {
    // Options without their value, unusable delays, an unknown option and two targets. "nan" has
    // its own case because the standard number conversions accept it.
    const std::vector<std::vector<std::string>> cases = {
        {"--delay"}, {"--delay", "-1"}, {"--delay", "soon"}, {"--delay", "nan"},
        {"--out"},   {"--verbose"},     {"431", "TextEdit"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments[0]);
        const Output output = run(arguments);
        EXPECT_EQ(output.status, 2);
        EXPECT_TRUE(output.err.starts_with("tarvello-capture: ")) << output.err;
        // The usage follows the reason on a line of its own, both on standard error, so output
        // sent to a file gets neither.
        EXPECT_NE(output.err.find("\nusage: tarvello-capture"), std::string::npos);
        EXPECT_EQ(output.out, "");
    }
}

TEST_F(CaptureTool, HelpStatesThePrivacyPromise) {
    const Output output = run({"--help"});
    EXPECT_EQ(output.status, 0);
    // The search text contains the help's line break, so rewrapping the help text means changing
    // this too.
    EXPECT_NE(output.out.find("It never holds titles,\ndescriptions, text values, URLs, file or "
                              "folder names"),
              std::string::npos)
        << output.out;
}

TEST_F(CaptureTool, WithoutThePermissionItSaysHowToGrantItAndCapturesNothing) {
    sim::setTrusted(false);
    const Output output = run({"431"});
    // Status 1, not 2: the command line was right, but the capture could not be made.
    EXPECT_EQ(output.status, 1);
    EXPECT_NE(output.err.find("no accessibility permission"), std::string::npos);
    EXPECT_NE(output.err.find("Privacy & Security > Accessibility"), std::string::npos);
    EXPECT_EQ(output.out, "");
    // The permission is checked before the first request to the application, not after one fails.
    EXPECT_TRUE(sim::requests().empty());
}

TEST_F(CaptureTool, NamesAnApplicationByPidNameOrTheFront) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        Pid pid;  // captured, when the status is 0
        std::vector<double> waits;
        std::string message;  // the start of standard error
    };
    // With no target the tool takes the frontmost application and leaves five seconds to bring it
    // forward; a pid or name is captured at once unless a delay is given. A delay of 0 skips both
    // the announcement and the wait, so waits stays empty instead of holding a 0.
    const std::vector<Case> cases = {
        {{"431"}, 0, 431, {}, "tarvello-capture: pid 431: 1 element in 1 window\n"},
        {{"TextEdit", "--delay", "2"}, 0, 431, {2}, "tarvello-capture: pid 431"},
        {{}, 0, 431, {5}, "tarvello-capture: capturing the frontmost application in 5 seconds"},
        {{"--delay", "0"}, 0, 431, {}, "tarvello-capture: pid 431"},
        {{"Safari"}, 1, 0, {}, "tarvello-capture: no running application is named Safari\n"},
        {{"Preview"},
         1,
         0,
         {},
         "tarvello-capture: several applications are named Preview (pids 512, 513): give the "
         "pid\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message);
        const Output output = run(test.arguments);
        EXPECT_EQ(output.status, test.status);
        EXPECT_EQ(output.waits, test.waits);
        EXPECT_TRUE(output.err.starts_with(test.message)) << output.err;
        if (test.status == 0) {
            // Parsing all of standard output also proves that the messages did not get mixed into
            // the JSON.
            EXPECT_EQ(json::parse(output.out)["pid"], test.pid);
        }
    }
    // The position found must equal the length of the announcement plus the next line's prefix, so
    // the error follows directly, with nothing between them. The frontmost application is thus
    // looked up after the announcement.
    EXPECT_EQ(run({}, std::nullopt).err.find("no application is in front"),
              std::string("tarvello-capture: capturing the frontmost application in 5 seconds: "
                          "bring it to the front and open the dialog\ntarvello-capture: ")
                  .size());
}

TEST_F(CaptureTool, WritesTheFileItIsGiven) {
    const auto file = std::filesystem::temp_directory_path() / "tarvello-capture-test.json";
    const Output output = run({"431", "--scenario", "--out", file.string()});
    EXPECT_EQ(output.status, 0) << output.err;
    // With --out the JSON goes to the file alone.
    EXPECT_EQ(output.out, "");
    std::ifstream in(file);
    const json scenario = json::parse(in);
    // The captured window is not a sheet, so the scenario opens it as a window under the
    // application's pid.
    EXPECT_EQ(scenario["events"][0]["open"]["pid"], 431);
    std::filesystem::remove(file);

    const Output unwritable = run({"431", "--out", "/nonexistent/folder/capture.json"});
    EXPECT_EQ(unwritable.status, 1);
    // The whole of standard error is compared: no summary of a capture appears when the file could
    // not be written.
    EXPECT_EQ(unwritable.err,
              "tarvello-capture: /nonexistent/folder/capture.json: cannot be written\n");
}

}  // namespace
}  // namespace tarvello::capture
