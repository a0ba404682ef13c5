#pragma once

// The journal: everything that happens on the simulated desktop, one typed entry each, in the
// order it happens, with its virtual time, its program instance and the task it came from: the
// program's requests and calls, what the hosts show, and the run's own milestones (an event of
// the desktop, an instance started and ended, a task ended). Readers take each entry as it is
// written, and the timeline and the report are folds over it; without a reader the journal
// keeps every entry for tests to read. Every entry is counted all the same.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/accessibility.h"
#include "platform/fix_trace.h"

namespace tarvello::sim {

// A call that creates an element or an observer or asks something of one; handle copies and
// run-loop source calls are not requests.
struct Request {
    std::string operation;  // the platform function, e.g. "copyAttributeValue"
    platform::Pid pid = 0;
    std::string element;    // the element's id or JSON path, "application", "system-wide" or ""
    std::string attribute;  // the attribute or notification, "" for other operations
    platform::AXError result = platform::kAXErrorSuccess;
};

// An attempted write of an attribute; its entry's origin tells which event's work it was.
struct Write {
    platform::Pid pid = 0;
    std::string element;
    std::string attribute;
    double value = 0.0;
    platform::AXError result = platform::kAXErrorSuccess;
    std::optional<double> previous;  // "AXValue" before the write, when it held a number
};

// The system showed its accessibility permission prompt.
struct Prompt {};

// A call of the login item's status, register or unregister, and whether it succeeded.
struct LoginItemCall {
    std::string operation;  // "loginItemStatus", "registerLoginItem", "unregisterLoginItem"
    bool succeeded = true;
};

struct DefaultsWrite {
    std::string key;
    bool value = false;
};

// A launchProcess call, whether it started or not.
struct LaunchProcessCall {
    std::string executable;
    std::vector<std::string> arguments;
};

struct URLOpened {
    std::string url;
};

struct FilesRevealed {
    std::vector<std::string> paths;
};

// Text the program wrote to standard output.
struct Output {
    std::string text;
};

// One step of the dialog fix.
struct FixTraceEntry {
    platform::FixStep step;
    platform::Pid pid = 0;
    std::string element;  // its id, else its JSON path
    double number = 0.0;
};

// Time a request spent on an application that was slow, busy or did not answer: the
// requesting queue could do nothing else meanwhile.
struct Wait {
    platform::Pid pid = 0;
    double seconds = 0.0;
};

// The workspace told of a launch some time after the application started; one told at once is
// part of the launch itself.
struct LaunchAnnounced {
    platform::Pid pid = 0;
};

// A platform call, so a test can check the order of steps that span several facilities.
struct PlatformCall {
    enum class Name {
        objectForKey,
        boolForKey,
        setBoolForKey,
        loginItemStatus,
        registerLoginItem,
        unregisterLoginItem,
        launchProcess,
        terminateApplication,
        isProcessTrusted,
        isProcessTrustedWithOptions,
        mainQueueAsync,
        serialQueue,
        scheduleRepeatingTimer,
        invalidateRepeatingTimer,
        mainBundlePath,
    };
    Name name = Name::mainQueueAsync;
    std::string argument;   // the key, the executable or the queue's label
    bool flag = false;      // the value set for the key; whether the trust check prompts
    double interval = 0.0;  // the repeating timer's
};

// A call on Tarvello's own windows and application.
struct UiCall {
    enum class Name {
        activate,
        create,
        setTitle,
        setReleasedWhenClosed,
        setContentMinSize,
        setContentView,
        center,
        makeKeyAndOrderFront,
        orderFrontRegardless,
        close,
    };
    Name name = Name::activate;
    double width = 0.0;  // the content size made or the least one set
    double height = 0.0;
    unsigned styleMask = 0;
    int backing = 0;
    bool flag = false;  // deferred creation; released when closed
    std::string title;
};

// The run applies the event with this number, as the scenario lists its events.
struct DesktopEvent {
    std::size_t index = 0;
};

// The user's action found nothing to act on: what it was ("menu Enabled") and why.
struct Unperformed {
    std::string action;
    std::string why;
};

// A program instance starts, with its arguments after the program path, before any of its code.
struct InstanceStarted {
    std::vector<std::string> arguments;
};

// The running instance ends; its objects still exist.
struct InstanceEnding {};

// A task of the scheduler returned at `end`, later than it began when it took virtual time.
struct TaskEnded {
    double end = 0.0;
};

// No task that the task `origin` submitted waits any more on a queue labelled `queue`.
struct OriginDone {
    std::uint64_t origin = 0;
    std::string queue;
};

// What the menu-bar extra shows, each time it changes: the menu's rows and the icon's opacity.
struct MenuShown {
    std::vector<std::string> rows;
    double iconOpacity = 1.0;
};

// One of the program's windows, each time whether it is visible or its text changes; `window`
// counts the windows made in the world from 1.
struct WindowShown {
    int window = 0;
    bool visible = false;
    std::string text;
};

using Happening =
    std::variant<Request, Write, Prompt, LoginItemCall, DefaultsWrite, LaunchProcessCall, URLOpened,
                 FilesRevealed, Output, FixTraceEntry, PlatformCall, UiCall, Wait, LaunchAnnounced,
                 DesktopEvent, Unperformed, InstanceStarted, InstanceEnding, TaskEnded, OriginDone,
                 MenuShown, WindowShown>;

struct JournalEntry {
    double time = 0.0;
    int instance = 0;          // the program instance that was running, 0 for none
    std::uint64_t origin = 0;  // sim::currentTaskOrigin() when it happened
    std::string queue;         // the label of the running task's queue, "" outside any task
    Happening what;
};

// Records what happens now.
void addToJournal(Happening what);
// The entries written while no reader followed the journal.
const std::vector<JournalEntry>& journal();

// A place in the journal, so that a reader can take what came after it and leave the record
// whole. The default place is the world's beginning.
struct JournalMark {
    std::size_t kept = 0;  // the entries kept before it
    std::array<std::size_t, std::variant_size_v<Happening>> counts{};
};
JournalMark journalMark();
// The index of the first entry kept since the mark.
std::size_t keptSince(const JournalMark& since);

// Follows the journal while it lives: `take` gets each entry as it is written, and meanwhile
// the journal keeps none, so a long run holds only what its readers fold. It never outlives
// its world.
class JournalReader {
  public:
    explicit JournalReader(std::function<void(const JournalEntry&)> take);
    ~JournalReader();
    JournalReader(const JournalReader&) = delete;
    JournalReader& operator=(const JournalReader&) = delete;

  private:
    std::function<void(const JournalEntry&)> take_;
};

// The index of a kind in Happening.
template <typename Kind, std::size_t I = 0>
constexpr std::size_t kindIndex() {
    if constexpr (std::is_same_v<Kind, std::variant_alternative_t<I, Happening>>) {
        return I;
    } else {
        return kindIndex<Kind, I + 1>();
    }
}

// How many of a kind were recorded since the mark, kept or not.
std::size_t journalCount(std::size_t kind, const JournalMark& since = {});
template <typename Kind>
std::size_t journalCount(const JournalMark& since = {}) {
    return journalCount(kindIndex<Kind>(), since);
}

// The entries kept since the mark that hold a kind, whole, in order.
template <typename Kind>
std::vector<JournalEntry> journalEntriesOf(const JournalMark& since = {}) {
    std::vector<JournalEntry> found;
    const std::vector<JournalEntry>& entries = journal();
    for (std::size_t i = keptSince(since); i < entries.size(); ++i) {
        if (std::holds_alternative<Kind>(entries[i].what)) found.push_back(entries[i]);
    }
    return found;
}

// The entries of one kind kept since the mark, in order.
template <typename Kind>
std::vector<Kind> journalOf(const JournalMark& since = {}) {
    std::vector<Kind> found;
    const std::vector<JournalEntry>& entries = journal();
    for (std::size_t i = keptSince(since); i < entries.size(); ++i) {
        if (const Kind* what = std::get_if<Kind>(&entries[i].what)) found.push_back(*what);
    }
    return found;
}

// One field of each entry of a kind kept since the mark, in order: journalFields(&URLOpened::url).
template <typename Kind, typename Field>
std::vector<Field> journalFields(Field Kind::*field, const JournalMark& since = {}) {
    std::vector<Field> found;
    for (const Kind& what : journalOf<Kind>(since)) found.push_back(what.*field);
    return found;
}

}  // namespace tarvello::sim
