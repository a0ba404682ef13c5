/*
 * Journal entries from check queues are gathered into one event per scheduling task and
 * application, and an event is worded once no task from that origin is pending on its queue.
 * take() files each entry, passing fix steps to found(), while finished() words the events through
 * findings() and erases them. The set of scrolled bars outlives the events, so a later event still
 * knows of an earlier scroll. Entries have to arrive in journal order, because the first one sets
 * the event's start time and a scroll only affects steps taken after it.
 */
#include "check_findings.h"

#include <algorithm>
#include <optional>

#include "platform/sim/overloaded.h"
#include "platform/sim/scheduler.h"
#include "text_format.h"

namespace tarvello::simtool {

using platform::FixStep;

namespace {

// The checks run on the watcher's own queue, the only one besides the main queue.
bool onCheckQueue(const sim::JournalEntry& entry) {
    return !entry.queue.empty() && entry.queue != "main";
}

std::string ending(FixStep step, const std::string& element) {
    switch (step) {
        case FixStep::noBrowser:
            return element + " has no browser";
        case FixStep::noScrollBar:
            return "the browser " + element + " has no horizontal scroll bar";
        case FixStep::noValue:
            return "the scroll bar " + element + " holds no number";
        case FixStep::notANumber:
            return "the scroll bar " + element + " holds NaN";
        case FixStep::atEdge:
            return element + " is at the right edge already";
        default:
            return "";
    }
}

// The application a check's entry is about; none for an entry that no check makes.
std::optional<Pid> pidOf(const sim::Happening& what) {
    return std::visit(
        sim::Overloaded{
            [](const sim::FixTraceEntry& step) -> std::optional<Pid> { return step.pid; },
            [](const sim::Write& write) -> std::optional<Pid> { return write.pid; },
            [](const sim::Request& request) -> std::optional<Pid> { return request.pid; },
            [](const auto&) -> std::optional<Pid> { return std::nullopt; },
        },
        what);
}

}  // namespace

// An empty element will do here: the fixed words around it keep the text non-empty for every step
// that has an ending.
bool toldStep(FixStep step) {
    return step == FixStep::notified || !ending(step, "").empty();
}

void CheckFindings::take(const sim::JournalEntry& entry) {
    if (!onCheckQueue(entry)) return;
    const std::optional<Pid> pid = pidOf(entry.what);
    if (!pid) return;
    const auto [at, fresh] = events_.try_emplace({entry.origin, *pid});
    Event& event = at->second;
    if (fresh) {
        event.queue = entry.queue;
        event.since = entry.time;
    }
    if (const auto* step = std::get_if<sim::FixTraceEntry>(&entry.what)) {
        found(event, *step);
    } else if (const auto* write = std::get_if<sim::Write>(&entry.what)) {
        event.wrote = true;
        // A failed write leaves the bar out of the set, yet still marks the event as written,
        // which keeps finished() from telling it.
        if (write->result == 0) scrolled_.insert({write->pid, write->element});
    } else {
        // pidOf() gave a process for only three kinds of entry, so what remains here is a Request
        // and std::get cannot throw.
        const auto code = std::get<sim::Request>(entry.what).result;
        auto& codes = event.refusals;
        if (code != 0 && std::find(codes.begin(), codes.end(), code) == codes.end()) {
            codes.push_back(code);
        }
    }
}

void CheckFindings::found(Event& event, const sim::FixTraceEntry& step) const {
    if (step.step == FixStep::notified) {
        event.notified = true;
        return;
    }
    const std::string text = ending(step.step, step.element);
    if (text.empty()) return;
    // Set before the return below: an event whose only ending is a bar scrolled earlier then
    // yields no text, instead of the claim that no dialog was there.
    event.metDialog = true;
    if (step.step == FixStep::atEdge && scrolled_.contains({step.pid, step.element})) return;
    auto known = std::find_if(event.found.begin(), event.found.end(),
                              [&text](const auto& finding) { return finding.first == text; });
    // Equal texts share one count, so "save has no browser" met three times stays one finding with
    // 3.
    if (known == event.found.end()) {
        event.found.emplace_back(text, 1);
    } else {
        ++known->second;
    }
}

std::string CheckFindings::findings(const Event& event) {
    std::string text;
    const auto add = [&text](const std::string& piece) {
        text += (text.empty() ? "" : "; ") + piece;
    };
    for (const auto& [finding, checks] : event.found) {
        add(finding + " (" + counted(static_cast<std::size_t>(checks), "check") + ")");
    }
    if (!event.refusals.empty()) {
        std::string codes;
        for (const auto code : event.refusals) {
            codes += (codes.empty() ? "" : ", ") + errorCode(code);
        }
        add("its requests were refused (" + codes + ")");
    }
    if (text.empty() && event.notified && !event.metDialog) {
        add("none of its windows is an Open or Save dialog");
    }
    return text;
}

std::vector<CheckFindings::Told> CheckFindings::finished() {
    std::vector<Told> told;
    for (auto at = events_.begin(); at != events_.end();) {
        const auto& [key, event] = *at;
        // A check still to run could write or add a finding, so the event waits.
        if (sim::hasPendingTasksFrom(key.first, event.queue)) {
            ++at;
            continue;
        }
        const std::string text = event.wrote ? "" : findings(event);
        if (!text.empty()) told.push_back({key.second, event.since, text});
        // key and event refer into the erased node, so what is told is copied out first.
        at = events_.erase(at);
    }
    return told;
}

}  // namespace tarvello::simtool
