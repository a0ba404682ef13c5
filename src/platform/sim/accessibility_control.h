#pragma once

// Control of the simulated accessibility layer: builds applications and their element trees,
// injects failures, opens and closes windows (delivering the notifications the Mac sends), and
// records every request, so tests, benchmarks and the scenario runner can drive and inspect
// what the program sees through platform/accessibility.h. The JSON form of an element tree is
// described in tests/data/README.md.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/accessibility.h"
#include "platform/sim/journal.h"

namespace tarvello::sim {

// One simulated accessibility element. Its application owns it while it is open; a handle
// keeps the object alive after that, but every request on it then fails.
struct Node;
using NodePtr = std::shared_ptr<Node>;

// The timeout of a request when neither its element nor the system-wide element has one.
inline constexpr float kDefaultMessagingTimeout = 6.0f;

// How the read of one attribute of one element goes wrong: an error code (kAXErrorNoValue for
// "no value"), or success with a value of another kind than the attribute holds (a number for
// an attribute that holds a string, else a string).
struct Fault {
    platform::AXError code = platform::kAXErrorSuccess;
    bool wrongType = false;

    static Fault error(platform::AXError code) { return {code, false}; }
    static Fault missing() { return {platform::kAXErrorNoValue, false}; }
    static Fault wrongKind() { return {platform::kAXErrorSuccess, true}; }
};

// What a loader built: the element (for an application, its application element), or, when
// error is not empty, why nothing was built, as "path: what is wrong".
struct LoadResult {
    NodePtr element;
    std::string error;
    explicit operator bool() const { return error.empty(); }
};

// Failures injected into one element (or an application element).
struct InjectedFaults {
    std::map<std::string, Fault> reads;  // attribute → how reading it fails
    platform::AXError write = platform::kAXErrorSuccess;
    platform::AXError pid = platform::kAXErrorSuccess;
    bool destroyed = false;
};

// An element as a file gives it (tests/data/README.md), read into plain values before anything
// is built. The constructor keeps it from being an aggregate, so a braced JSON literal passed
// to a loader can only be JSON.
struct ElementTree {
    ElementTree() = default;

    std::string path;  // where it sits in its file: its name when it has no id, and fault paths
    // "#id" in the file: the element with this id, anywhere in the application, stands here;
    // nothing else is set.
    std::optional<std::string> reference;
    std::string id;
    std::optional<std::string> role;                         // "AXRole"
    std::optional<std::string> subrole;                      // "AXSubrole"
    std::optional<std::string> identifier;                   // "AXIdentifier"
    std::optional<std::string> orientation;                  // "AXOrientation"
    std::optional<std::variant<double, std::string>> value;  // "AXValue"
    std::vector<ElementTree> children;                       // "AXChildren"
    // "AXHorizontalScrollBar": an element, or a number (a value of the wrong kind).
    std::shared_ptr<const ElementTree> horizontalScrollBar;
    std::optional<double> horizontalScrollBarNumber;
    InjectedFaults faults;
};

// An application as a file gives it: its "AXWindows", its own failures, and whether it answers.
struct ApplicationTree {
    ApplicationTree() = default;

    std::vector<ElementTree> windows;
    InjectedFaults faults;
    bool unresponsive = false;
};

// Applications. Loading replaces any application with the same pid; faults name the paths the
// tree was read from. Each JSON form reads the tree (accessibility_json.h), then loads it.
void addApplication(platform::Pid pid);
LoadResult loadApplication(platform::Pid pid, const ApplicationTree& application);
LoadResult loadApplication(platform::Pid pid, const nlohmann::json& application,
                           const std::string& path = "");
// As loadApplication; errors start with the file name, e.g. "app.json: windows[0].role: ...".
LoadResult loadApplicationFile(platform::Pid pid, const std::string& file);
// The application quits: every element of it becomes invalid. Its observers hear nothing from
// a process that gets the pid later.
void removeApplication(platform::Pid pid);
// Each request to an unresponsive application costs its timeout in virtual time and fails
// with kAXErrorCannotComplete.
void setUnresponsive(platform::Pid pid, bool unresponsive);

// How the application answers in virtual time, as measured on real Macs: each request to it
// takes `latency` seconds; after each window or sheet it opens it answers nothing for
// `busyAfterEvent` seconds (a request meanwhile waits for the end of the spell or for its
// timeout, whichever comes first, and fails with kAXErrorCannotComplete at the timeout); for
// `refuseUntil` seconds after its start every notification registration fails with
// kAXErrorCannotComplete. Loading the application again resets it.
struct Pace {
    double latency = 0.0;
    double busyAfterEvent = 0.0;
    double refuseUntil = 0.0;
};
void setPace(platform::Pid pid, Pace pace);

// The notifications a new window or sheet is announced by; nullopt: the usual ones.
using Notifications = std::optional<std::vector<std::string>>;

// Windows and sheets, each announced to the observers of its application through the main
// queue, and each starting the application's busy spell. openWindow appends the window to
// "AXWindows" and delivers "AXWindowCreated".
LoadResult openWindow(platform::Pid pid, const ElementTree& window,
                      const Notifications& notifications = std::nullopt);
LoadResult openWindow(platform::Pid pid, const nlohmann::json& window,
                      const std::string& path = "window",
                      const Notifications& notifications = std::nullopt);
// Appends the sheet to the window's "AXChildren" and delivers "AXSheetCreated"; with
// alsoAsWindow the sheet is listed in "AXWindows" as well, announced by "AXWindowCreated" first.
LoadResult addSheet(const NodePtr& window, const ElementTree& sheet, bool alsoAsWindow,
                    const Notifications& notifications = std::nullopt);
LoadResult addSheet(const NodePtr& window, const nlohmann::json& sheet, bool alsoAsWindow,
                    const std::string& path = "sheet",
                    const Notifications& notifications = std::nullopt);
// Content that arrives after its window: the elements of the `children` array are appended to
// the element's "AXChildren", announced by nothing. `path` is where the array sits.
LoadResult appendChildren(const NodePtr& parent, const std::vector<ElementTree>& children,
                          const std::string& path);
LoadResult appendChildren(const NodePtr& parent, const nlohmann::json& children,
                          const std::string& path = "children");
// The window (or sheet) leaves every list; it and the elements in it become invalid.
void closeWindow(const NodePtr& window);

// Elements.
NodePtr findElement(platform::Pid pid, const std::string& id);
// The application's "AXWindows" as they stand, in order; empty for an unknown pid.
std::vector<NodePtr> windowsOf(platform::Pid pid);
// The ids of the application's elements that are still open, sorted.
std::vector<std::string> elementIds(platform::Pid pid);
// The element's id, else its JSON path.
const std::string& nameOf(const NodePtr& node);
// "AXValue" when it holds a number.
std::optional<double> numberValue(const NodePtr& node);
void setValue(const NodePtr& node, double value);
// Fault{} lets reads of the attribute through again.
void setFault(const NodePtr& node, const std::string& attribute, Fault fault);
// Every later write on the element gives this code (0 lets writes through again).
void setWriteError(const NodePtr& node, platform::AXError code);
// uiElementGetPid on the element gives this code (0 lets it through again).
void setPidError(const NodePtr& node, platform::AXError code);
// Every later request on the element gives kAXErrorInvalidUIElement.
void destroy(const NodePtr& node);
// A new handle on the element, owned by the caller; and the element a handle names.
platform::Element elementFor(const NodePtr& node);
NodePtr nodeOf(const platform::Element& element);

// Observers. observerCreate for pid gives this code (0 lets it succeed again).
void setObserverCreateResult(platform::Pid pid, platform::AXError code);
// observerAddNotification for pid and notification gives the codes of `first`, one per call in
// order, then `then` on every later call; a notification already on the same observer gives
// kAXErrorNotificationAlreadyRegistered without using up a code. Unset, every call succeeds.
// A configured kAXErrorNotificationAlreadyRegistered registers the notification all the same.
void setNotificationResults(platform::Pid pid, const std::string& notification,
                            std::vector<platform::AXError> first, platform::AXError then);
// Live observers of pid that hold the notification and whose source is on the main run loop:
// the ones a new window or sheet reaches.
int listeners(platform::Pid pid, const std::string& notification);
int sourcesOnMainRunLoop();

// Messaging timeouts as set through setMessagingTimeout: the process default, and the last one
// set on an application element of pid (each element handle keeps its own).
std::optional<float> systemWideMessagingTimeout();
std::optional<float> messagingTimeout(platform::Pid pid);

// The journal's requests and writes since the mark, kept while no reader takes the journal; the
// count takes in every request, kept or not.
std::vector<Request> requests(const JournalMark& since = {});
std::size_t requestCount(const JournalMark& since = {});
std::vector<Write> writes(const JournalMark& since = {});

// Handles created or retained in this world and not yet released.
struct LiveHandles {
    long elements = 0;
    long observers = 0;
    long runLoopSources = 0;
    long total() const { return elements + observers + runLoopSources; }
};
LiveHandles liveHandles();

// The accessibility permission of this program. The grant belongs to the simulated desktop:
// it carries over a relaunch and may change at any virtual time.

void setTrusted(bool trusted);
// The permission was withdrawn and not granted again: every accessibility request that goes to
// an application fails with kAXErrorAPIDisabled meanwhile.
bool permissionWithdrawn();
// How often the system showed its permission prompt: once for each check with the prompt
// option while the permission is missing.
int promptsShown();

}  // namespace tarvello::sim
