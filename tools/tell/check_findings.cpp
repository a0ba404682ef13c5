/*
 * Gathers what the checks of a run did and words why they wrote nothing. take() sorts journal
 * entries into events keyed by origin and pid, and notes in done_ which origins have left their
 * queue. finished() closes those events, folds the ones of one application that began at the same
 * moment into one through merge(), and words the result with findings(). An event's entries must
 * all be taken before finished() acts on its OriginDone, since the event is erased there.
 */
#include "tell/check_findings.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/sim/overloaded.h"
#include "words/error_names.h"
#include "words/numbers.h"

namespace tarvello::simtool {

using platform::Pid;

using platform::FixStep;

namespace {

// The checks run on the watcher's own queue, the only one besides the main queue.
bool onCheckQueue(const sim::JournalEntry& entry) {
    return !entry.queue.empty() && entry.queue != "main";
}

// An empty text marks a step that has no story to tell; toldStep() and found() both test for it,
// so a case added here is taken up by both.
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

}  // namespace

bool toldStep(FixStep step) {
    return step == FixStep::notified || !ending(step, "").empty();
}

namespace {

// The application a check's entry is about, for the entries its story is made of: its read of
// the windows, what went unanswered, its writes, and the steps that end a candidate unwritten
// or name the notified element. None for anything else.
std::optional<Pid> pidOf(const sim::Happening& what) {
    return std::visit(sim::Overloaded{
                          [](const sim::FixTraceEntry& step) -> std::optional<Pid> {
                              if (!toldStep(step.step)) return std::nullopt;
                              return step.pid;
                          },
                          [](const sim::Write& write) -> std::optional<Pid> { return write.pid; },
                          [](const sim::Request& request) -> std::optional<Pid> {
                              // A read of AXWindows counts whatever its result, since it shows
                              // that a check looked at the application. A request for any other
                              // attribute counts only when it went unanswered, so its other errors
                              // open no event.
                              if (request.attribute != "AXWindows" &&
                                  request.result != platform::kAXErrorCannotComplete) {
                                  return std::nullopt;
                              }
                              return request.pid;
                          },
                          [](const auto&) -> std::optional<Pid> { return std::nullopt; },
                      },
                      what);
}

}  // namespace

void CheckFindings::take(const sim::JournalEntry& entry) {
    if (const auto* done = std::get_if<sim::OriginDone>(&entry.what)) {
        done_.emplace(done->origin, done->queue);
        return;
    }
    if (!onCheckQueue(entry)) return;
    const std::optional<Pid> pid = pidOf(entry.what);
    if (!pid) return;
    const auto [at, fresh] = events_.try_emplace({entry.origin, *pid});
    Event& event = at->second;
    if (fresh) {
        event.queue = entry.queue;
        event.since = entry.time;
        // Counted once per event, at its first entry. finished() counts down by the same pid and
        // time, so event.since must stay as set here.
        ++open_[{*pid, entry.time}];
    }
    if (const auto* step = std::get_if<sim::FixTraceEntry>(&entry.what)) {
        found(event, *step);
    } else if (const auto* write = std::get_if<sim::Write>(&entry.what)) {
        // Set even when the write failed, and finished() then tells nothing for the event. Only a
        // result of 0 puts the bar in scrolled_.
        event.wrote = true;
        if (write->result == 0) scrolled_.insert({write->pid, write->element});
    } else {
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
    // Set before the edge test below, so a bar that was already scrolled adds no finding but still
    // keeps findings() from saying that there was no dialog.
    event.metDialog = true;
    if (step.step == FixStep::atEdge && scrolled_.contains({step.pid, step.element})) return;
    auto known = std::find_if(event.found.begin(), event.found.end(),
                              [&text](const auto& finding) { return finding.first == text; });
    if (known == event.found.end()) {
        event.found.emplace_back(text, 1);
    } else {
        ++known->second;
    }
}

void CheckFindings::merge(Event& into, const Event& event) {
    into.wrote = into.wrote || event.wrote;
    into.metDialog = into.metDialog || event.metDialog;
    into.notified = into.notified || event.notified;
    // Counted per event, not per check: two notified events give 2, however many checks each had.
    if (event.notified) ++into.notifications;
    for (const auto& finding : event.found) {
        auto known =
            std::find_if(into.found.begin(), into.found.end(),
                         [&finding](const auto& held) { return held.first == finding.first; });
        if (known == into.found.end()) {
            into.found.push_back(finding);
        } else {
            known->second += finding.second;
        }
    }
    for (const auto code : event.refusals) {
        auto& codes = into.refusals;
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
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
    // Said only when nothing else is: a notified step was seen, no candidate's search ended and no
    // request was refused.
    if (text.empty() && event.notified && !event.metDialog) {
        add("none of its windows is an Open or Save dialog");
    }
    return text;
}

// In the order of the events' keys, as the events are held.
std::vector<CheckFindings::Told> CheckFindings::finished() {
    std::vector<std::pair<std::uint64_t, Pid>> ended;
    for (const auto& [origin, queue] : done_) {
        // Keys sort by origin first, so the smallest Pid leads to the origin's first application,
        // and the loop stops at the next origin.
        for (auto at = events_.lower_bound({origin, std::numeric_limits<Pid>::min()});
             at != events_.end() && at->first.first == origin; ++at) {
            if (at->second.queue == queue) ended.push_back(at->first);
        }
    }
    done_.clear();
    // One origin may be done on two queues, which would list its applications queue by queue;
    // sorting restores the order of the keys.
    std::sort(ended.begin(), ended.end());
    std::vector<Told> told;
    for (const auto& key : ended) {
        const auto at = events_.find(key);
        const std::pair<Pid, double> moment{key.second, at->second.since};
        merge(together_[moment], at->second);
        events_.erase(at);
        // With two events of pid 431 both begun at 2.0, open_ holds 2: the first leaves 1 and
        // waits in together_, the second leaves 0 and both are told as one.
        if (--open_[moment] > 0) continue;
        open_.erase(moment);
        const auto node = together_.extract(moment);
        const Event& event = node.mapped();
        // One write among the merged events silences them all.
        const std::string text = event.wrote ? "" : findings(event);
        if (!text.empty()) told.push_back({moment.first, moment.second, text, event.notifications});
    }
    return told;
}

}  // namespace tarvello::simtool
