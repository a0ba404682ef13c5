// The element reader gives plain values, and the loaders build from those values alone.

#include <cmath>

#include "accessibility_test_support.h"
#include "platform/accessibility.h"
#include "platform/sim/accessibility_json.h"

namespace tarvello::sim {

using platform::Pid;
using sim::FieldReader;
namespace {

using nlohmann::json;

constexpr Pid kPid = 812;

TEST_F(AccessibilityTest, TheReaderGivesEveryKeyAsAValue) {
    FieldReader reader;
    const ApplicationTree app = readApplication(reader, json::parse(R"({
      "unresponsive": true, "errors": {"AXWindows": -25204}, "name": "ignored here",
      "windows": [{"role": "AXSheet", "subrole": "AXDialog", "identifier": "save-panel",
                   "orientation": "AXVertical", "value": {"number": "nan"},
                   "horizontalScrollBar": {"id": "bar", "value": "left"},
                   "children": ["#bar", {"horizontalScrollBar": 2, "value": 0.5}],
                   "errors": {"AXRole": "missing", "AXValue": "wrongType", "AXSubrole": -25205,
                              "write": -25200, "pid": -25202, "destroyed": true}}]})"),
                                                "apps[3]");
    ASSERT_TRUE(reader.ok()) << reader.error();
    EXPECT_TRUE(app.unresponsive);
    EXPECT_EQ(app.faults.reads.at("AXWindows").code, platform::kAXErrorCannotComplete);
    ASSERT_EQ(app.windows.size(), 1u);
    const ElementTree& sheet = app.windows[0];
    EXPECT_EQ(sheet.path, "apps[3].windows[0]");
    EXPECT_EQ(sheet.role, "AXSheet");
    EXPECT_EQ(sheet.subrole, "AXDialog");
    EXPECT_EQ(sheet.identifier, "save-panel");
    EXPECT_EQ(sheet.orientation, "AXVertical");
    EXPECT_TRUE(std::isnan(std::get<double>(*sheet.value)));
    ASSERT_TRUE(sheet.horizontalScrollBar);
    EXPECT_EQ(sheet.horizontalScrollBar->id, "bar");
    EXPECT_EQ(sheet.horizontalScrollBar->path, "apps[3].windows[0].horizontalScrollBar");
    EXPECT_EQ(std::get<std::string>(*sheet.horizontalScrollBar->value), "left");
    ASSERT_EQ(sheet.children.size(), 2u);
    EXPECT_EQ(sheet.children[0].reference, "bar");
    EXPECT_EQ(sheet.children[1].horizontalScrollBarNumber, 2.0);
    EXPECT_FALSE(sheet.children[1].reference);
    EXPECT_EQ(sheet.faults.reads.at("AXRole").code, platform::kAXErrorNoValue);
    EXPECT_TRUE(sheet.faults.reads.at("AXValue").wrongType);
    EXPECT_EQ(sheet.faults.reads.at("AXSubrole").code, platform::kAXErrorAttributeUnsupported);
    EXPECT_EQ(sheet.faults.write, platform::kAXErrorFailure);
    EXPECT_EQ(sheet.faults.pid, platform::kAXErrorInvalidUIElement);
    EXPECT_TRUE(sheet.faults.destroyed);
}

// Values made in code, with no JSON anywhere: the builder finds what needs the application,
// at the paths the values carry.
TEST_F(AccessibilityTest, ValuesBuildWithoutJson) {
    ElementTree bar;
    bar.path = "bar-path";
    bar.id = "bar";
    bar.value = 0.25;
    ElementTree window;
    window.path = "window-path";
    window.role = "AXWindow";
    window.children.push_back(bar);
    ApplicationTree app;
    app.windows.push_back(window);
    ASSERT_TRUE(loadApplication(kPid, app));
    EXPECT_EQ(numberValue(findElement(kPid, "bar")), 0.25);
    EXPECT_EQ(nameOf(windowsOf(kPid)[0]), "window-path");

    EXPECT_EQ(openWindow(kPid, bar).error, R"(bar-path.id: duplicate id "bar")");
    ElementTree missing;
    missing.path = "events[2].open.window";
    missing.reference = "nowhere";
    EXPECT_EQ(openWindow(kPid, missing).error,
              R"(events[2].open.window: no element with id "nowhere")");
    ElementTree again;
    again.path = "sheet";
    again.reference = "bar";
    const LoadResult sheet = addSheet(windowsOf(kPid)[0], again, false);
    ASSERT_TRUE(sheet) << sheet.error;
    EXPECT_EQ(sheet.element, findElement(kPid, "bar"));
    EXPECT_EQ(windowsOf(kPid).size(), 1u);
}

}  // namespace
}  // namespace tarvello::sim
