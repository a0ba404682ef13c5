#include <cmath>
#include <fstream>

#include "accessibility_test_support.h"
#include "platform/accessibility.h"
#include "platform/dispatch.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

using platform::AXError;
using platform::Pid;
namespace {

using nlohmann::json;
using platform::Element;
using platform::ElementList;
using platform::Value;

constexpr Pid kPid = 812;

const json kScrollArea = json::parse(R"({"windows": [{
    "id": "window", "role": "AXWindow",
    "children": [{"id": "area", "role": "AXScrollArea", "horizontalScrollBar": "#bar",
                  "children": [{"id": "bar", "role": "AXScrollBar", "value": 0.25}]},
                 {"id": "text", "role": "AXTextArea"}]}]})");

struct Delivery {
    std::string notification;
    NodePtr element;
    AXError pidResult;
};
std::vector<Delivery> deliveries;

void recordDelivery(const platform::Observer&, const Element& element,
                    const std::string& notification, void*) {
    Pid pid = 0;
    deliveries.push_back({notification, nodeOf(element), platform::uiElementGetPid(element, &pid)});
}

AXError lastResult() {
    return requests().back().result;
}

TEST_F(AccessibilityTest, ReadsGiveTheLoadedTree) {
    load(kPid, kScrollArea);
    const Element application = platform::createApplication(kPid);
    EXPECT_EQ(std::get<std::string>(platform::copyAttributeValue(application, "AXRole")),
              "AXApplication");
    Value windows = platform::copyAttributeValue(application, "AXWindows");
    ASSERT_EQ(std::get<ElementList>(windows).size(), 1u);
    const Element& window = std::get<ElementList>(windows)[0];
    EXPECT_EQ(nodeOf(window), findElement(kPid, "window"));

    Value children = platform::copyAttributeValue(window, "AXChildren");
    ASSERT_EQ(std::get<ElementList>(children).size(), 2u);
    const Element& area = std::get<ElementList>(children)[0];
    Value bar = platform::copyAttributeValue(area, "AXHorizontalScrollBar");
    EXPECT_EQ(nodeOf(std::get<Element>(bar)), findElement(kPid, "bar"));
    EXPECT_EQ(std::get<double>(platform::copyAttributeValue(std::get<Element>(bar), "AXValue")),
              0.25);
    EXPECT_EQ(std::get<ElementList>(
                  platform::copyAttributeValue(std::get<ElementList>(children)[1], "AXChildren")),
              ElementList{});

    EXPECT_TRUE(std::holds_alternative<platform::Absent>(
        platform::copyAttributeValue(window, "AXSubrole")));
    EXPECT_EQ(lastResult(), platform::kAXErrorAttributeUnsupported);
    EXPECT_EQ(requests().back().element, "window");
    EXPECT_EQ(requests().back().attribute, "AXSubrole");
}

// Past the first few attributes an element keeps them elsewhere; every one must still answer.
TEST_F(AccessibilityTest, AnElementWithEveryKeyAnswersEachAttribute) {
    load(kPid, json::parse(R"({"windows": [{
        "id": "e", "role": "AXScrollBar", "subrole": "AXSub", "identifier": "scroller",
        "orientation": "AXHorizontalOrientation", "value": 0.5, "horizontalScrollBar": 7,
        "children": [{"id": "child"}]}]})"));
    const Element element = elementFor(findElement(kPid, "e"));
    const auto text = [&element](const char* attribute) {
        return std::get<std::string>(platform::copyAttributeValue(element, attribute));
    };
    const auto number = [&element](const char* attribute) {
        return std::get<double>(platform::copyAttributeValue(element, attribute));
    };
    EXPECT_EQ(text("AXRole"), "AXScrollBar");
    EXPECT_EQ(text("AXSubrole"), "AXSub");
    EXPECT_EQ(text("AXIdentifier"), "scroller");
    EXPECT_EQ(text("AXOrientation"), "AXHorizontalOrientation");
    EXPECT_EQ(number("AXValue"), 0.5);
    EXPECT_EQ(number("AXHorizontalScrollBar"), 7.0);
    const auto children =
        std::get<ElementList>(platform::copyAttributeValue(element, "AXChildren"));
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(nodeOf(children[0]), findElement(kPid, "child"));

    ASSERT_EQ(platform::setAttributeValue(element, "AXValue", 1.0), platform::kAXErrorSuccess);
    ASSERT_EQ(platform::setAttributeValue(element, "AXSize", 2.0), platform::kAXErrorSuccess);
    EXPECT_EQ(number("AXValue"), 1.0);
    EXPECT_EQ(number("AXSize"), 2.0);
    EXPECT_EQ(text("AXRole"), "AXScrollBar");
}

struct FaultCase {
    const char* name;
    json element;
    const char* attribute;
    std::size_t kind;  // index into platform::Value
    AXError result;
};

TEST_F(AccessibilityTest, InjectedFaultsReachTheReader) {
    const FaultCase cases[] = {
        {"error code",
         {{"role", "AXButton"}, {"errors", {{"AXRole", -25205}}}},
         "AXRole",
         0,
         -25205},
        {"no value",
         {{"role", "AXButton"}, {"errors", {{"AXRole", "missing"}}}},
         "AXRole",
         0,
         platform::kAXErrorNoValue},
        {"number for a string",
         {{"role", "AXButton"}, {"errors", {{"AXRole", "wrongType"}}}},
         "AXRole",
         3,
         0},
        {"string for a number",
         {{"value", 0.5}, {"errors", {{"AXValue", "wrongType"}}}},
         "AXValue",
         2,
         0},
        {"string for a list", {{"errors", {{"AXChildren", "wrongType"}}}}, "AXChildren", 2, 0},
        {"string value", {{"value", "0.5"}}, "AXValue", 2, 0},
        {"number as scroll bar", {{"horizontalScrollBar", 3}}, "AXHorizontalScrollBar", 3, 0},
        {"destroyed",
         {{"role", "AXButton"}, {"errors", {{"destroyed", true}}}},
         "AXRole",
         0,
         platform::kAXErrorInvalidUIElement},
    };
    for (const FaultCase& test : cases) {
        SCOPED_TRACE(test.name);
        json tree = test.element;
        tree["id"] = "e";
        load(kPid, {{"windows", {tree}}});
        const Element element = elementFor(findElement(kPid, "e"));
        Value value = platform::copyAttributeValue(element, test.attribute);
        EXPECT_EQ(value.index(), test.kind);
        EXPECT_EQ(lastResult(), test.result);
        Value coded;
        EXPECT_EQ(platform::copyAttributeValue(element, test.attribute, &coded), test.result);
        EXPECT_EQ(coded.index(), test.kind);
    }
}

TEST_F(AccessibilityTest, HandlesOfOneElementAreTheSameElement) {
    load(kPid, kScrollArea);
    const Element area = elementFor(findElement(kPid, "area"));
    const Element bar =
        std::get<Element>(platform::copyAttributeValue(area, "AXHorizontalScrollBar"));
    const ElementList children =
        std::get<ElementList>(platform::copyAttributeValue(area, "AXChildren"));
    EXPECT_NE(bar.get(), children[0].get());
    EXPECT_TRUE(platform::sameElement(bar, children[0]));
    EXPECT_FALSE(platform::sameElement(bar, area));
    EXPECT_TRUE(platform::sameElement(platform::createApplication(kPid),
                                      platform::createApplication(kPid)));
    EXPECT_FALSE(platform::sameElement(platform::createApplication(kPid),
                                       platform::createApplication(kPid + 1)));
    EXPECT_FALSE(platform::sameElement(bar, Element()));
}

TEST_F(AccessibilityTest, FaultsCanBeSetAndClearedWhileRunning) {
    load(kPid, kScrollArea);
    const NodePtr bar = findElement(kPid, "bar");
    const Element handle = elementFor(bar);
    setFault(bar, "AXValue", Fault::error(platform::kAXErrorCannotComplete));
    EXPECT_TRUE(
        std::holds_alternative<platform::Absent>(platform::copyAttributeValue(handle, "AXValue")));
    EXPECT_EQ(lastResult(), platform::kAXErrorCannotComplete);
    setFault(bar, "AXValue", Fault::wrongKind());
    EXPECT_TRUE(
        std::holds_alternative<std::string>(platform::copyAttributeValue(handle, "AXValue")));
    setFault(bar, "AXValue", Fault{});
    EXPECT_EQ(std::get<double>(platform::copyAttributeValue(handle, "AXValue")), 0.25);
}

TEST_F(AccessibilityTest, NaNLoadsAsANumber) {
    load(kPid, json::parse(R"({"windows": [{"id": "e", "value": {"number": "nan"}}]})"));
    EXPECT_TRUE(std::isnan(*numberValue(findElement(kPid, "e"))));
}

TEST_F(AccessibilityTest, WritesAreLoggedAndCanFail) {
    load(kPid, kScrollArea);
    const NodePtr bar = findElement(kPid, "bar");
    const Element handle = elementFor(bar);
    setClock(2.5);
    EXPECT_EQ(platform::setAttributeValue(handle, "AXValue", 1.0), platform::kAXErrorSuccess);
    EXPECT_EQ(numberValue(bar), 1.0);

    setWriteError(bar, platform::kAXErrorCannotComplete);
    EXPECT_EQ(platform::setAttributeValue(handle, "AXValue", 0.5),
              platform::kAXErrorCannotComplete);
    EXPECT_EQ(numberValue(bar), 1.0);

    destroy(bar);
    EXPECT_EQ(platform::setAttributeValue(handle, "AXValue", 0.5),
              platform::kAXErrorInvalidUIElement);
    Pid pid = 0;
    EXPECT_EQ(platform::uiElementGetPid(handle, &pid), platform::kAXErrorInvalidUIElement);
    EXPECT_EQ(pid, 0);
    platform::copyAttributeValue(handle, "AXRole");
    EXPECT_EQ(lastResult(), platform::kAXErrorInvalidUIElement);

    ASSERT_EQ(writes().size(), 3u);
    const std::vector<Write> written = writes();
    const Write& first = written[0];
    EXPECT_EQ(journalEntriesOf<Write>()[0].time, 2.5);
    EXPECT_EQ(first.pid, kPid);
    EXPECT_EQ(first.element, "bar");
    EXPECT_EQ(first.attribute, "AXValue");
    EXPECT_EQ(first.value, 1.0);
    EXPECT_EQ(first.result, platform::kAXErrorSuccess);
    EXPECT_EQ(writes()[1].result, platform::kAXErrorCannotComplete);
    EXPECT_EQ(writes()[2].result, platform::kAXErrorInvalidUIElement);
}

// While a reader takes the journal, it gets every entry in order and the journal keeps none;
// every request is still counted.
TEST_F(AccessibilityTest, AJournalReaderTakesEveryEntryWhileNoneIsKept) {
    load(kPid, kScrollArea);
    const Element bar = elementFor(findElement(kPid, "bar"));
    std::vector<std::string> taken;
    {
        const JournalReader reader([&taken](const JournalEntry& entry) {
            if (const auto* request = std::get_if<Request>(&entry.what)) {
                taken.push_back(request->operation + " " + request->attribute);
            } else if (std::holds_alternative<Write>(entry.what)) {
                taken.push_back("write");
            }
        });
        platform::copyAttributeValue(bar, "AXRole");
        platform::setAttributeValue(bar, "AXValue", 1.0);
    }
    platform::copyAttributeValue(bar, "AXValue");
    EXPECT_EQ(taken, (std::vector<std::string>{"copyAttributeValue AXRole",
                                               "setAttributeValue AXValue", "write"}));
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].attribute, "AXValue");
    EXPECT_EQ(requestCount(), 3u);
    EXPECT_TRUE(writes().empty());
    // A mark counts from where it is taken and leaves the record whole.
    const JournalMark mark = journalMark();
    EXPECT_EQ(requestCount(mark), 0u);
    platform::copyAttributeValue(bar, "AXRole");
    EXPECT_EQ(requestCount(mark), 1u);
    ASSERT_EQ(requests(mark).size(), 1u);
    EXPECT_EQ(requests(mark)[0].attribute, "AXRole");
    EXPECT_EQ(requests().size(), 2u);
    EXPECT_EQ(requestCount(), 4u);
}

// A write names the task that queued the writing task, so a check's write leads back to the
// event that scheduled it.
TEST_F(AccessibilityTest, WritesRecordTheTaskThatQueuedTheirs) {
    load(kPid, kScrollArea);
    const Element handle = elementFor(findElement(kPid, "bar"));
    std::uint64_t origin = 0;
    platform::mainQueueAsync([&] {
        platform::mainQueueAsync([&] {
            origin = currentTaskOrigin();
            platform::setAttributeValue(handle, "AXValue", 1.0);
        });
    });
    runFor(0.0);
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_NE(origin, 0u);
    EXPECT_EQ(journalEntriesOf<Write>()[0].origin, origin);
}

TEST_F(AccessibilityTest, PidReadsAndTheirFailure) {
    load(kPid, kScrollArea);
    Pid pid = 0;
    EXPECT_EQ(platform::uiElementGetPid(platform::createApplication(kPid), &pid), 0);
    EXPECT_EQ(pid, kPid);
    pid = 0;
    const NodePtr window = findElement(kPid, "window");
    EXPECT_EQ(platform::uiElementGetPid(elementFor(window), &pid), 0);
    EXPECT_EQ(pid, kPid);
    setPidError(window, platform::kAXErrorCannotComplete);
    pid = 0;
    EXPECT_EQ(platform::uiElementGetPid(elementFor(window), &pid),
              platform::kAXErrorCannotComplete);
    EXPECT_EQ(pid, 0);
}

struct TimeoutCase {
    const char* name;
    std::optional<float> systemWide;
    std::optional<float> application;
    double applicationCost;
    double windowCost;
};

TEST_F(AccessibilityTest, UnresponsiveApplicationCostsTheTimeoutInEffect) {
    const TimeoutCase cases[] = {
        {"platform default", std::nullopt, std::nullopt, 6.0, 6.0},
        {"system-wide", 1.5f, std::nullopt, 1.5, 1.5},
        {"the element's own first", 1.5f, 0.25f, 0.25, 1.5},
    };
    for (const TimeoutCase& test : cases) {
        SCOPED_TRACE(test.name);
        world_.restart();
        json app = kScrollArea;
        app["unresponsive"] = true;
        load(kPid, app);
        const Element application = platform::createApplication(kPid);
        if (test.systemWide)
            platform::setMessagingTimeout(platform::createSystemWide(), *test.systemWide);
        if (test.application) platform::setMessagingTimeout(application, *test.application);
        EXPECT_EQ(systemWideMessagingTimeout(), test.systemWide);
        EXPECT_EQ(messagingTimeout(kPid), test.application);

        EXPECT_TRUE(std::holds_alternative<platform::Absent>(
            platform::copyAttributeValue(application, "AXWindows")));
        EXPECT_EQ(lastResult(), platform::kAXErrorCannotComplete);
        EXPECT_DOUBLE_EQ(now(), test.applicationCost);
        const Element bar = elementFor(findElement(kPid, "bar"));
        EXPECT_EQ(platform::setAttributeValue(bar, "AXValue", 1.0),
                  platform::kAXErrorCannotComplete);
        EXPECT_DOUBLE_EQ(now(), test.applicationCost + test.windowCost);
        EXPECT_EQ(numberValue(findElement(kPid, "bar")), 0.25);
    }
}

// As on the Mac, a timeout set on an element handle bounds only the requests made through it.
TEST_F(AccessibilityTest, AnElementsTimeoutBelongsToTheHandleItWasSetOn) {
    json app = kScrollArea;
    app["unresponsive"] = true;
    load(kPid, app);
    platform::setMessagingTimeout(platform::createSystemWide(), 1.5f);
    const Element bar = elementFor(findElement(kPid, "bar"));
    platform::setMessagingTimeout(platform::createApplication(kPid), 0.25f);
    platform::setMessagingTimeout(bar, 0.5f);
    EXPECT_EQ(messagingTimeout(kPid), 0.25f);

    platform::copyAttributeValue(platform::createApplication(kPid), "AXWindows");
    EXPECT_DOUBLE_EQ(now(), 1.5);
    platform::copyAttributeValue(elementFor(findElement(kPid, "bar")), "AXValue");
    EXPECT_DOUBLE_EQ(now(), 3.0);
    platform::copyAttributeValue(bar, "AXValue");
    EXPECT_DOUBLE_EQ(now(), 3.5);
}

struct LoadErrorCase {
    const char* json;
    const char* error;
};

TEST_F(AccessibilityTest, LoadErrorsNameTheJsonPath) {
    const LoadErrorCase cases[] = {
        {R"(42)", "expected an object"},
        {R"({"windows": 5})", "windows: expected an array"},
        {R"({"windows": [7]})", R"(windows[0]: expected an object or "#id")"},
        {R"({"windows": [{"children": [{}, {}, {"role": true}]}]})",
         "windows[0].children[2].role: expected a string"},
        {R"({"windows": [{"colour": "red"}]})", "windows[0].colour: unknown key"},
        {R"({"windows": [{"id": "a"}, {"id": "a"}]})", R"(windows[1].id: duplicate id "a")"},
        {R"({"windows": [{"id": ""}]})", "windows[0].id: expected a non-empty string"},
        {R"({"windows": [{}, "#nowhere"]})", R"(windows[1]: no element with id "nowhere")"},
        {R"({"windows": [{"horizontalScrollBar": true}]})",
         R"(windows[0].horizontalScrollBar: expected an element, "#id" or a number)"},
        {R"({"windows": [{"value": [1]}]})",
         R"(windows[0].value: expected a number, a string or {"number": "nan"})"},
        {R"({"windows": [{"errors": {"AXRole": "sometimes"}}]})",
         R"(windows[0].errors.AXRole: expected an error code, "missing" or "wrongType")"},
        {R"({"windows": [{"errors": {"write": 0}}]})",
         "windows[0].errors.write: expected a negative error code"},
        {R"({"windows": [{"errors": {"destroyed": 1}}]})",
         "windows[0].errors.destroyed: expected true or false"},
        {R"({"windows": [{"errors": {"colour": -1}}]})", "windows[0].errors.colour: unknown key"},
        {R"({"errors": {"AXWindows": "never"}})",
         R"(errors.AXWindows: expected an error code, "missing" or "wrongType")"},
        {R"({"unresponsive": "yes"})", "unresponsive: expected true or false"},
    };
    for (const LoadErrorCase& test : cases) {
        SCOPED_TRACE(test.json);
        EXPECT_EQ(loadApplication(kPid, json::parse(test.json)).error, test.error);
    }
    EXPECT_EQ(loadApplication(kPid, json::parse(R"({"windows": [{"role": 1}]})"), "apps[1]").error,
              "apps[1].windows[0].role: expected a string");
}

// The loader recurses, so a tree deeper than any real one is refused where it gets too deep,
// before the stack runs out; the one just within the limit loads.
TEST_F(AccessibilityTest, TreesNestedTooDeepAreRefusedWhereTheyStop) {
    const auto nested = [](int levels) {
        json element = json::object();
        for (int i = 1; i < levels; ++i) {
            json parent = json::object();
            parent["children"] = json::array();
            parent["children"].push_back(std::move(element));
            element = std::move(parent);
        }
        json app = json::object();
        app["windows"] = json::array();
        app["windows"].push_back(std::move(element));
        return app;
    };
    EXPECT_EQ(loadApplication(kPid, nested(128)).error, "");
    std::string path = "windows[0]";
    for (int i = 1; i < 129; ++i) path += ".children[0]";
    EXPECT_EQ(loadApplication(kPid, nested(20000)).error,
              path + ": elements nested deeper than 128 levels");
}

TEST_F(AccessibilityTest, AFailedLoadChangesNothing) {
    load(kPid, kScrollArea);
    EXPECT_FALSE(loadApplication(kPid, json::parse(R"({"windows": [{"id": "x"}, {"role": 1}]})")));
    EXPECT_TRUE(findElement(kPid, "bar"));
    EXPECT_FALSE(findElement(kPid, "x"));
    EXPECT_FALSE(openWindow(kPid, json::parse(R"({"id": "bar"})")));
    EXPECT_FALSE(openWindow(kPid + 1, json::object()));
    const Element application = platform::createApplication(kPid);
    EXPECT_EQ(std::get<ElementList>(platform::copyAttributeValue(application, "AXWindows")).size(),
              1u);
}

TEST_F(AccessibilityTest, FileLoadErrorsStartWithTheFileName) {
    const std::string missing = ::testing::TempDir() + "no-such-file.json";
    EXPECT_EQ(loadApplicationFile(kPid, missing).error, missing + ": cannot be read");

    const std::string broken = ::testing::TempDir() + "broken.json";
    std::ofstream(broken) << "{\"windows\": [";
    EXPECT_TRUE(loadApplicationFile(kPid, broken).error.starts_with(broken + ": not valid JSON: "));

    const std::string wrong = ::testing::TempDir() + "wrong.json";
    std::ofstream(wrong) << R"({"windows": [{"role": 1}]})";
    EXPECT_EQ(loadApplicationFile(kPid, wrong).error,
              wrong + ": windows[0].role: expected a string");
}

TEST_F(AccessibilityTest, HandlesAreCountedUntilReleased) {
    load(kPid, kScrollArea);
    {
        const Element application = platform::createApplication(kPid);
        const Element copy = application;  // NOLINT(performance-unnecessary-copy-initialization)
        Value windows = platform::copyAttributeValue(application, "AXWindows");
        EXPECT_EQ(liveHandles().elements, 3);
        Value children =
            platform::copyAttributeValue(std::get<ElementList>(windows)[0], "AXChildren");
        EXPECT_EQ(liveHandles().elements, 5);

        platform::Observer observer;
        ASSERT_EQ(platform::observerCreate(kPid, recordDelivery, &observer), 0);
        const platform::Observer observerCopy = observer;
        const platform::RunLoopSource source = platform::observerGetRunLoopSource(observer);
        EXPECT_EQ(liveHandles().observers, 2);
        EXPECT_EQ(liveHandles().runLoopSources, 1);
    }
    EXPECT_EQ(liveHandles().total(), 0);
}

// Every read hands out new handles; identity follows the element, as CFEqual and CFHash do.
TEST_F(AccessibilityTest, ElementIdentityFollowsTheElementNotTheHandle) {
    load(kPid, kScrollArea);
    load(kPid + 1, kScrollArea);
    const auto windowOf = [](Pid pid) {
        Value windows = platform::copyAttributeValue(platform::createApplication(pid), "AXWindows");
        return std::move(std::get<ElementList>(windows)[0]);
    };
    const auto childrenOf = [](const Element& element) {
        return std::get<ElementList>(platform::copyAttributeValue(element, "AXChildren"));
    };
    const Element window = windowOf(kPid);
    const Element again = windowOf(kPid);
    ASSERT_NE(window.get(), again.get());
    const ElementList children = childrenOf(window);
    // The bar reached as the area's attribute and as its child.
    const Element bar =
        std::get<Element>(platform::copyAttributeValue(children[0], "AXHorizontalScrollBar"));
    const Element barChild = childrenOf(children[0])[0];
    const Element application = platform::createApplication(kPid);
    struct Pair {
        const char* name;
        const Element& a;
        const Element& b;
        bool same;
    };
    const Element empty;
    const Element alsoEmpty;
    const Element otherWindow = windowOf(kPid + 1);
    const Element applicationAgain = platform::createApplication(kPid);
    for (const Pair& pair : std::vector<Pair>{
             {"one window read twice", window, again, true},
             {"one bar by two paths", bar, barChild, true},
             {"one application created twice", application, applicationAgain, true},
             {"two empty handles", empty, alsoEmpty, true},
             {"siblings", children[0], children[1], false},
             {"the same tree in two applications", window, otherWindow, false},
             {"an application and its window", application, window, false},
         }) {
        SCOPED_TRACE(pair.name);
        EXPECT_EQ(platform::sameElement(pair.a, pair.b), pair.same);
        EXPECT_EQ(platform::sameElement(pair.b, pair.a), pair.same);
        if (pair.same) {
            EXPECT_EQ(platform::elementHash(pair.a), platform::elementHash(pair.b));
        }
    }
}

TEST_F(AccessibilityTest, ClosingAWindowTakesItOutOfEveryList) {
    load(kPid, kScrollArea);
    const NodePtr window = findElement(kPid, "window");
    const LoadResult sheet =
        addSheet(window, json::parse(R"({"id": "sheet", "role": "AXSheet"})"), true);
    ASSERT_TRUE(sheet) << sheet.error;
    const Element application = platform::createApplication(kPid);
    EXPECT_EQ(std::get<ElementList>(platform::copyAttributeValue(application, "AXWindows")).size(),
              2u);

    const Element sheetHandle = elementFor(sheet.element);
    closeWindow(sheet.element);
    EXPECT_EQ(std::get<ElementList>(platform::copyAttributeValue(application, "AXWindows")).size(),
              1u);
    EXPECT_EQ(std::get<ElementList>(platform::copyAttributeValue(elementFor(window), "AXChildren"))
                  .size(),
              2u);
    platform::copyAttributeValue(sheetHandle, "AXRole");
    EXPECT_EQ(lastResult(), platform::kAXErrorInvalidUIElement);

    const Element barHandle = elementFor(findElement(kPid, "bar"));
    closeWindow(window);
    EXPECT_EQ(std::get<ElementList>(platform::copyAttributeValue(application, "AXWindows")),
              ElementList{});
    EXPECT_FALSE(findElement(kPid, "bar"));
    platform::copyAttributeValue(barHandle, "AXValue");
    EXPECT_EQ(lastResult(), platform::kAXErrorInvalidUIElement);
}

// Observers.

struct Registration {
    std::string notification;
    bool newObserver;
    AXError expected;
};

struct RegistrationCase {
    const char* name;
    std::vector<std::pair<std::string, std::vector<AXError>>> first;  // then: the last code
    std::vector<Registration> calls;
};

TEST_F(AccessibilityTest, NotificationRegistrationsFollowTheirConfiguredSequence) {
    constexpr AXError busy = platform::kAXErrorCannotComplete;
    constexpr AXError unsupported = platform::kAXErrorNotificationUnsupported;
    constexpr AXError already = platform::kAXErrorNotificationAlreadyRegistered;
    const RegistrationCase cases[] = {
        {"busy the first 3 times, then fine",
         {{"AXWindowCreated", {busy, busy, busy, 0}}},
         {{"AXWindowCreated", true, busy},
          {"AXWindowCreated", true, busy},
          {"AXWindowCreated", true, busy},
          {"AXWindowCreated", true, 0},
          {"AXWindowCreated", true, 0}}},
        {"busy forever",
         {{"AXWindowCreated", {busy}}},
         {{"AXWindowCreated", true, busy}, {"AXWindowCreated", true, busy}}},
        {"one notification unsupported",
         {{"AXWindowCreated", {unsupported}}},
         {{"AXWindowCreated", true, unsupported}, {"AXSheetCreated", false, 0}}},
        {"a second registration on one observer",
         {},
         {{"AXWindowCreated", true, 0}, {"AXWindowCreated", false, already}}},
        {"configured codes wait while the observer already has it",
         {{"AXSheetCreated", {0, busy}}},
         {{"AXSheetCreated", true, 0},
          {"AXSheetCreated", false, already},
          {"AXSheetCreated", true, busy}}},
    };
    for (const RegistrationCase& test : cases) {
        SCOPED_TRACE(test.name);
        world_.restart();
        addApplication(kPid);
        for (const auto& [notification, codes] : test.first) {
            setNotificationResults(kPid, notification, {codes.begin(), codes.end() - 1},
                                   codes.back());
        }
        const Element application = platform::createApplication(kPid);
        platform::Observer observer;
        for (const Registration& call : test.calls) {
            if (call.newObserver) {
                observer.reset();
                ASSERT_EQ(platform::observerCreate(kPid, recordDelivery, &observer), 0);
            }
            EXPECT_EQ(platform::observerAddNotification(observer, application, call.notification,
                                                        nullptr),
                      call.expected);
        }
    }
}

TEST_F(AccessibilityTest, ObserverCreationCanFail) {
    setObserverCreateResult(kPid, platform::kAXErrorCannotComplete);
    platform::Observer observer;
    EXPECT_EQ(platform::observerCreate(kPid, recordDelivery, &observer),
              platform::kAXErrorCannotComplete);
    EXPECT_FALSE(observer);
    setObserverCreateResult(kPid, platform::kAXErrorSuccess);
    EXPECT_EQ(platform::observerCreate(kPid, recordDelivery, &observer), platform::kAXErrorSuccess);
    EXPECT_TRUE(observer);
}

TEST_F(AccessibilityTest, UnresponsiveApplicationRefusesRegistrationAfterItsTimeout) {
    addApplication(kPid);
    setUnresponsive(kPid, true);
    const Element application = platform::createApplication(kPid);
    platform::setMessagingTimeout(application, 0.25f);
    platform::Observer observer;
    ASSERT_EQ(platform::observerCreate(kPid, recordDelivery, &observer), 0);
    EXPECT_EQ(platform::observerAddNotification(observer, application, "AXWindowCreated", nullptr),
              platform::kAXErrorCannotComplete);
    EXPECT_DOUBLE_EQ(now(), 0.25);
}

// An observer of kPid in the state the watcher leaves it: registered or not, its source on the
// main run loop or not.
struct Listener {
    platform::Observer observer;
    platform::RunLoopSource source;

    Listener(Pid pid, bool onRunLoop) {
        platform::observerCreate(pid, recordDelivery, &observer);
        const Element application = platform::createApplication(pid);
        platform::observerAddNotification(observer, application, "AXWindowCreated", nullptr);
        platform::observerAddNotification(observer, application, "AXSheetCreated", nullptr);
        source = platform::observerGetRunLoopSource(observer);
        if (onRunLoop) platform::mainRunLoopAddSource(source);
    }
};

TEST_F(AccessibilityTest, NewWindowsAndSheetsReachOnlyListeningObservers) {
    load(kPid, kScrollArea);
    addApplication(kPid + 1);
    setNotificationResults(kPid, "AXWindowCreated", {platform::kAXErrorNotificationUnsupported}, 0);
    Listener refused(kPid, true);  // "AXWindowCreated" did not take
    Listener listening(kPid, true);
    Listener offRunLoop(kPid, false);
    Listener otherApplication(kPid + 1, true);
    EXPECT_EQ(listeners(kPid, "AXWindowCreated"), 1);
    EXPECT_EQ(listeners(kPid, "AXSheetCreated"), 2);
    EXPECT_EQ(sourcesOnMainRunLoop(), 3);
    deliveries.clear();

    const LoadResult window = openWindow(kPid, json::parse(R"({"id": "new", "role": "AXWindow"})"));
    ASSERT_TRUE(window) << window.error;
    EXPECT_TRUE(deliveries.empty()) << "delivered through the main queue, not at once";
    runUntilIdle();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].notification, "AXWindowCreated");
    EXPECT_EQ(deliveries[0].element, window.element);

    deliveries.clear();
    const LoadResult sheet =
        addSheet(window.element, json::parse(R"({"id": "sheet", "role": "AXSheet",
                                                 "errors": {"pid": -25204}})"),
                 true);
    ASSERT_TRUE(sheet) << sheet.error;
    runUntilIdle();
    ASSERT_EQ(deliveries.size(), 3u);
    EXPECT_EQ(deliveries[0].notification, "AXWindowCreated");
    EXPECT_EQ(deliveries[0].element, sheet.element);
    EXPECT_EQ(deliveries[0].pidResult, platform::kAXErrorCannotComplete);
    EXPECT_EQ(deliveries[1].notification, "AXSheetCreated");
    EXPECT_EQ(deliveries[2].notification, "AXSheetCreated");

    deliveries.clear();
    platform::mainRunLoopRemoveSource(listening.source);
    platform::mainRunLoopRemoveSource(refused.source);
    platform::mainRunLoopRemoveSource(otherApplication.source);
    EXPECT_EQ(sourcesOnMainRunLoop(), 0);
    openWindow(kPid, json::object());
    runUntilIdle();
    EXPECT_TRUE(deliveries.empty());
}

// -25209 says the notification is there already: the observer hears it.
TEST_F(AccessibilityTest, AnAlreadyRegisteredAnswerLeavesTheNotificationRegistered) {
    addApplication(kPid);
    for (const char* notification : {"AXWindowCreated", "AXSheetCreated"}) {
        setNotificationResults(kPid, notification,
                               {platform::kAXErrorNotificationAlreadyRegistered}, 0);
    }
    Listener listening(kPid, true);
    EXPECT_EQ(listeners(kPid, "AXWindowCreated"), 1);
    EXPECT_EQ(listeners(kPid, "AXSheetCreated"), 1);
    deliveries.clear();
    openWindow(kPid, json::object());
    runUntilIdle();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].notification, "AXWindowCreated");
}

TEST_F(AccessibilityTest, ASourceRemovedBeforeDeliveryStopsTheCallback) {
    addApplication(kPid);
    Listener listening(kPid, true);
    deliveries.clear();
    openWindow(kPid, json::object());
    platform::mainRunLoopRemoveSource(listening.source);
    runUntilIdle();
    EXPECT_TRUE(deliveries.empty());
}

}  // namespace
}  // namespace tarvello::sim
