#pragma once

// The journal: everything that happens on the simulated desktop, one typed entry each, in the
// order it happens, with its virtual time, its program instance and the task it came from.
// The timeline reads it with one cursor, the report folds it and tests read it. What it keeps
// is a filter's choice; every entry is counted all the same.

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

// An attempted write of an attribute.
struct Write {
    double time = 0.0;
    platform::Pid pid = 0;
    std::string element;
    std::string attribute;
    double value = 0.0;
    platform::AXError result = platform::kAXErrorSuccess;
    std::optional<double> previous;  // "AXValue" before the write, when it held a number
    // sim::currentTaskOrigin() of the writing task: which event's work this write was.
    std::uint64_t origin = 0;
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
struct Launch {
    double time = 0.0;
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

// A platform call, written as "name(arguments)", so a test can check the order of steps that
// span several facilities.
struct PlatformCall {
    std::string call;
};

// A call on Tarvello's own windows and application: "create 520x640 style 15", "activate", …
struct UiCall {
    std::string call;
};

using Happening =
    std::variant<Request, Write, Prompt, LoginItemCall, DefaultsWrite, Launch, URLOpened,
                 FilesRevealed, Output, FixTraceEntry, PlatformCall, UiCall, Wait, LaunchAnnounced>;

struct JournalEntry {
    double time = 0.0;
    int instance = 0;          // the program instance that was running, 0 for none
    std::uint64_t origin = 0;  // sim::currentTaskOrigin() when it happened
    std::string queue;         // the label of the running task's queue, "" outside any task
    Happening what;
};

// Decides what the journal keeps. Unset, it keeps everything but the platform calls and the
// fix steps, which every long run would pile up and only some tests and --explain read.
using JournalFilter = std::function<bool(const Happening&)>;
void setJournalFilter(JournalFilter keep);
bool keptByDefault(const Happening& what);
bool keepEverything(const Happening& what);

// Records what happens now.
void addToJournal(Happening what);
const std::vector<JournalEntry>& journal();

// The index of a kind in Happening.
template <typename Kind, std::size_t I = 0>
constexpr std::size_t kindIndex() {
    if constexpr (std::is_same_v<Kind, std::variant_alternative_t<I, Happening>>) {
        return I;
    } else {
        return kindIndex<Kind, I + 1>();
    }
}

// How many of a kind were recorded since the world began, kept or not.
std::size_t journalCount(std::size_t kind);
template <typename Kind>
std::size_t journalCount() {
    return journalCount(kindIndex<Kind>());
}

// The kept entries of one kind, in order.
template <typename Kind>
std::vector<Kind> journalOf() {
    std::vector<Kind> found;
    for (const JournalEntry& entry : journal()) {
        if (const Kind* what = std::get_if<Kind>(&entry.what)) found.push_back(*what);
    }
    return found;
}

// One field of each kept entry of a kind, in order: journalFields(&UiCall::call).
template <typename Kind, typename Field>
std::vector<Field> journalFields(Field Kind::*field) {
    std::vector<Field> found;
    for (const Kind& what : journalOf<Kind>()) found.push_back(what.*field);
    return found;
}

// Forgets the entries of one kind, and their count.
void clearJournal(std::size_t kind);

}  // namespace tarvello::sim
