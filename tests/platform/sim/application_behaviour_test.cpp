// Applications of the simulated desktop behave as real ones were measured to: they answer late,
// are busy while they build a panel, turn registrations away just after their start, announce
// some windows with other notifications or none, grow content after the window, and leave
// their pid to a new process; and the system refuses every request once the permission is
// withdrawn.

#include <vector>

#include "accessibility_test_support.h"
#include "platform/accessibility.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

using platform::AXError;
using platform::Pid;
namespace {

using nlohmann::json;
using platform::Element;

constexpr Pid kPid = 431;
constexpr float kTimeout = 0.25f;

std::vector<std::string> heard;

void recordNotification(const platform::Observer&, const Element&, const std::string& name, void*) {
    heard.push_back(name);
}

// An observer of pid for both notifications, its source on the main run loop.
struct Listener {
    platform::Observer observer;
    platform::RunLoopSource source;
    std::vector<AXError> results;

    explicit Listener(Pid pid) {
        platform::observerCreate(pid, recordNotification, &observer);
        const Element application = platform::createApplication(pid);
        for (const char* name : {"AXWindowCreated", "AXSheetCreated"}) {
            results.push_back(platform::observerAddNotification(observer, application, name, {}));
        }
        source = platform::observerGetRunLoopSource(observer);
        platform::mainRunLoopAddSource(source);
    }
};

// The result of reading "AXRole" of the application, and the virtual time it took.
std::pair<AXError, double> timedRead() {
    const Element application = platform::createApplication(kPid);
    platform::setMessagingTimeout(application, kTimeout);
    const double start = now();
    platform::copyAttributeValue(application, "AXRole");
    return {requests().back().result, now() - start};
}

class ApplicationBehaviour : public AccessibilityTest {
  protected:
    void SetUp() override {
        AccessibilityTest::SetUp();
        heard.clear();
    }
};

TEST_F(ApplicationBehaviour, AStaleObserverHearsNothingFromANewProcessWithThePid) {
    addApplication(kPid);
    Listener stale(kPid);
    removeApplication(kPid);  // it quit without a word, and its pid went to a new process
    addApplication(kPid);
    EXPECT_EQ(listeners(kPid, "AXWindowCreated"), 0);
    openWindow(kPid, json::object());
    runUntilIdle();
    EXPECT_TRUE(heard.empty());

    Listener fresh(kPid);
    openWindow(kPid, json::object());
    runUntilIdle();
    EXPECT_EQ(heard, std::vector<std::string>{"AXWindowCreated"});
}

TEST_F(ApplicationBehaviour, RequestsTakeTheLatencyAndTheBusySpellUpToTheTimeout) {
    struct Case {
        const char* name;
        Pace pace;
        double readAfterWindow;  // seconds after the window opened; < 0: no window
        AXError result;
        double took;
    };
    const Case cases[] = {
        {"no pace", {}, -1, 0, 0.0},
        {"latency", {0.1, 0, 0}, -1, 0, 0.1},
        {"latency past the timeout", {0.3, 0, 0}, -1, platform::kAXErrorCannotComplete, 0.25},
        {"busy, the spell outlasts the timeout",
         {0, 0.3, 0},
         0,
         platform::kAXErrorCannotComplete,
         0.25},
        {"busy, the spell ends first", {0, 0.3, 0}, 0.1, 0, 0.2},
        {"busy, then the latency", {0.02, 0.3, 0}, 0.1, 0, 0.22},
        {"after the spell", {0, 0.3, 0}, 0.4, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world_.restart();
        addApplication(kPid);
        setPace(kPid, c.pace);
        if (c.readAfterWindow >= 0) {
            openWindow(kPid, json::object());
            setClock(now() + c.readAfterWindow);
        }
        const auto [result, took] = timedRead();
        EXPECT_EQ(result, c.result);
        EXPECT_NEAR(took, c.took, 1e-9);
    }
}

TEST_F(ApplicationBehaviour, EverySheetStartsABusySpell) {
    addApplication(kPid);
    setPace(kPid, {0, 0.3, 0});
    const LoadResult window = openWindow(kPid, json::object());
    setClock(1.0);
    EXPECT_EQ(timedRead().first, 0);
    addSheet(window.element, json::object(), false);
    EXPECT_EQ(timedRead().first, platform::kAXErrorCannotComplete);
}

TEST_F(ApplicationBehaviour, RegistrationsAreRefusedForAWhileAfterTheStart) {
    setClock(10.0);
    addApplication(kPid);
    setPace(kPid, {0, 0, 0.45});
    setClock(10.4);
    const Listener early(kPid);
    EXPECT_EQ(early.results, (std::vector<AXError>{platform::kAXErrorCannotComplete,
                                                   platform::kAXErrorCannotComplete}));
    setClock(10.45);
    const Listener later(kPid);
    EXPECT_EQ(later.results, (std::vector<AXError>{0, 0}));
    EXPECT_EQ(listeners(kPid, "AXSheetCreated"), 1);
}

TEST_F(ApplicationBehaviour, WindowsAndSheetsAreAnnouncedByTheNotificationsGiven) {
    struct Case {
        const char* name;
        bool sheet;
        bool alsoAsWindow;
        Notifications notifications;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"a window", false, false, std::nullopt, {"AXWindowCreated"}},
        {"a window, unannounced", false, false, std::vector<std::string>{}, {}},
        {"a sheet", true, false, std::nullopt, {"AXSheetCreated"}},
        {"a sheet among the windows",
         true,
         true,
         std::nullopt,
         {"AXWindowCreated", "AXSheetCreated"}},
        {"a sheet among the windows, announced as a sheet only",
         true,
         true,
         std::vector<std::string>{"AXSheetCreated"},
         {"AXSheetCreated"}},
        {"a sheet, unannounced", true, false, std::vector<std::string>{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world_.restart();
        addApplication(kPid);
        const LoadResult document = openWindow(kPid, json::object());
        const Listener listening(kPid);
        heard.clear();
        const LoadResult added = c.sheet
                                     ? addSheet(document.element, json::object(), c.alsoAsWindow,
                                                "sheet", c.notifications)
                                     : openWindow(kPid, json::object(), "window", c.notifications);
        ASSERT_TRUE(added) << added.error;
        runUntilIdle();
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(windowsOf(kPid).size(), c.sheet && !c.alsoAsWindow ? 1u : 2u);
    }
}

TEST_F(ApplicationBehaviour, ContentGrowsUnannouncedAndAFaultAddsNothing) {
    load(kPid, json::parse(R"({"windows": [{"id": "sheet", "role": "AXSheet"}]})"));
    const NodePtr sheet = findElement(kPid, "sheet");
    const Listener listening(kPid);

    const LoadResult fault =
        appendChildren(sheet, json::parse(R"([{"id": "browser"}, {"role": 3}])"), "grow.children");
    EXPECT_EQ(fault.error, "grow.children[1].role: expected a string");
    EXPECT_EQ(elementIds(kPid), std::vector<std::string>{"sheet"});
    EXPECT_EQ(appendChildren(sheet, json::object(), "grow.children").error,
              "grow.children: expected an array");

    const LoadResult grown = appendChildren(
        sheet, json::parse(R"([{"id": "browser", "role": "AXBrowser"}, {"id": "cancel"}])"));
    ASSERT_TRUE(grown) << grown.error;
    runUntilIdle();
    EXPECT_TRUE(heard.empty());
    const Element handle = elementFor(sheet);
    const auto children =
        std::get<platform::ElementList>(platform::copyAttributeValue(handle, "AXChildren"));
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(nodeOf(children[0]), findElement(kPid, "browser"));
    EXPECT_EQ(nodeOf(children[1]), findElement(kPid, "cancel"));
}

TEST_F(ApplicationBehaviour, AfterAWithdrawalEveryRequestFailsUntilTheGrant) {
    load(kPid, json::parse(R"({"windows": [{"id": "bar", "value": 0}]})"));
    setTrusted(true);
    setTrusted(false);
    const Element bar = elementFor(findElement(kPid, "bar"));
    const Listener refused(kPid);
    EXPECT_EQ(refused.results,
              (std::vector<AXError>{platform::kAXErrorAPIDisabled, platform::kAXErrorAPIDisabled}));
    EXPECT_TRUE(
        std::holds_alternative<platform::Absent>(platform::copyAttributeValue(bar, "AXValue")));
    EXPECT_EQ(requests().back().result, platform::kAXErrorAPIDisabled);
    EXPECT_EQ(platform::setAttributeValue(bar, "AXValue", 1.0), platform::kAXErrorAPIDisabled);
    EXPECT_EQ(numberValue(findElement(kPid, "bar")), 0.0);

    setTrusted(true);
    EXPECT_EQ(platform::setAttributeValue(bar, "AXValue", 1.0), platform::kAXErrorSuccess);
    EXPECT_EQ(Listener(kPid).results, (std::vector<AXError>{0, 0}));
}

}  // namespace
}  // namespace tarvello::sim
