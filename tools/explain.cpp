/*
 * Runs fixDialogs in a simulated world built from one JSON document and folds what it traced into
 * an Explanation. explain() creates the world, lets setUp fill it and list the pids, then calls
 * runFix for each pid in turn. The fix trace and the request log are shared by all runs, so runFix
 * clears both before the fix and reads them straight after it. TraceReader turns the flat list of
 * steps back into windows and candidates, and depends on getting them in traced order.
 */
#include "explain.h"

#include <utility>

#include "platform/sim/fix_trace_control.h"
#include "platform/sim/world.h"
#include "scenario.h"
#include "scenario_desktop.h"
#include "watcher/fix_dialogs.h"

namespace tarvello::simtool {

namespace {

using nlohmann::json;
using platform::FixStep;

// The pid for a document that is a single window, and the one an application object keeps when it
// names none.
constexpr Pid kApplicationPid = 1;

// Fills in how the element was found and leaves the rest at its defaults. The default decision is
// noBrowser, so a candidate whose search reports nothing more reads as one without a browser.
Candidate found(const char* kind, const char* reason, const std::string& element) {
    Candidate candidate;
    candidate.kind = kind;
    candidate.reason = reason;
    candidate.element = element;
    return candidate;
}

// Folds the fix's steps into windows and candidates. The candidates are searched in the order
// they were found, so the n-th search is the n-th candidate found.
class TraceReader {
  public:
    // Keeps a reference to the run and fills it in place, so the run must outlive the reader.
    explicit TraceReader(ApplicationRun& run) : run_(run) {}

    // Finding and searching are separate phases. If window A and its sheet S are found first,
    // found_ holds A, S; the first candidate step then takes A, the second S, and the steps after
    // each go to the candidate taken last.
    void read(const sim::FixTraceEntry& entry) {
        switch (entry.step) {
            case FixStep::notified:
                // Only sets a mark, which the next window test takes and clears.
                notified_ = true;
                return;
            case FixStep::windowIsSheet:
            case FixStep::windowHasPanelIdentifier:
            case FixStep::windowIsDialog:
            case FixStep::windowIsNoFileDialog:
                // Only the notified element's own test and sheets come from the notification.
                fromNotification_ = std::exchange(notified_, false);
                // Windows that are no file dialog are recorded too, because a sheet step that
                // follows is attached to the window recorded last.
                run_.windows.push_back({entry.element, entry.step, {}});
                if (entry.step != FixStep::windowIsNoFileDialog) {
                    add(found("window", reasonOf(entry.step), entry.element));
                }
                return;
            case FixStep::sheetOfWindow:
                if (!run_.windows.empty()) run_.windows.back().sheets.push_back(entry.element);
                // A sheet is a candidate of its own, whatever the test of its window said.
                add(found("sheet", "sheet", entry.element));
                return;
            // The entry added last is the one dropped, so this step must follow the one that found
            // the element again.
            case FixStep::candidateAgain:
                // Met before in this run: it is searched once, as the first one found.
                if (!found_.empty()) found_.pop_back();
                return;
            case FixStep::candidate:
                // Once a search has begun, sheets found later no longer count as coming from the
                // notification, unless a new notified step and window test come first.
                fromNotification_ = false;
                // A search with no found entry left is still kept, as a window with an empty
                // reason, so that the steps after it have a candidate to go to.
                run_.candidates.push_back(
                    next_ < found_.size() ? found_[next_] : found("window", "", entry.element));
                ++next_;
                return;
            default:
                // The remaining steps describe a search and are dropped while no candidate has
                // been taken.
                if (!run_.candidates.empty()) readSearch(run_.candidates.back(), entry);
        }
    }

  private:
    // Marks the candidate when it is found, since the flag may have changed by the time it is
    // searched.
    void add(Candidate candidate) {
        candidate.notified = fromNotification_;
        found_.push_back(std::move(candidate));
    }

    // What entry.number means depends on the step: a level, the value read or the outcome of the
    // decision.
    static void readSearch(Candidate& candidate, const sim::FixTraceEntry& entry) {
        switch (entry.step) {
            case FixStep::pruned:
                candidate.pruned.push_back(entry.element);
                return;
            case FixStep::deepestLevel:
                candidate.deepest.push_back(entry.element);
                candidate.deepestLevel = static_cast<int>(entry.number);
                return;
            case FixStep::browser:
                candidate.browserLevel = static_cast<int>(entry.number);
                candidate.browser = entry.element;
                return;
            case FixStep::scrollArea:
                candidate.scrollAreas.push_back(entry.element);
                return;
            case FixStep::scrollBarByAttribute:
            case FixStep::scrollBarByOrientation:
                candidate.scrollBarHow = entry.step;
                candidate.scrollBar = entry.element;
                // The area traced last is the one the bar belongs to: after areas A and B, a bar
                // is credited to B. This relies on each area being traced before its bar.
                candidate.scrollBarArea =
                    candidate.scrollAreas.empty() ? "" : candidate.scrollAreas.back();
                return;
            case FixStep::value:
                candidate.value = entry.number;
                return;
            // Whatever has no case above is taken as the decision, and the last one wins. A new
            // search step that decides nothing needs its own case, or it would replace the
            // decision.
            default:
                candidate.decision = entry.step;
                candidate.outcome = entry.number;
        }
    }

    ApplicationRun& run_;
    std::vector<Candidate> found_;
    // Index in found_ of the candidate to be searched next.
    std::size_t next_ = 0;
    bool notified_ = false;
    bool fromNotification_ = false;
};

ApplicationRun runFix(Pid pid) {
    // Both logs are emptied so that nothing from the setup or an earlier application is counted as
    // this fix's work.
    sim::clearLogs();
    sim::clearFixTrace();
    fixDialogs(pid);
    ApplicationRun run;
    run.pid = pid;
    run.requests = sim::requests();
    for (const sim::Request& request : run.requests) {
        // If the windows are read more than once, the last result stays; with no such request,
        // windowsRead keeps its initial success.
        if (request.element == "application" && request.attribute == "AXWindows") {
            run.windowsRead = request.result;
        }
    }
    TraceReader reader(run);
    for (const sim::FixTraceEntry& entry : sim::fixTrace()) reader.read(entry);
    return run;
}

bool hasAny(const json& document, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (document.contains(key)) return true;
    }
    return false;
}

// An application object with the keys tarvello-capture writes, and no others: "capture" is its
// note on the walk; "bundle" and "policy" matter to the watcher, not to the fix, and are checked
// as a scenario's are.
std::string loadCapture(const json& document, Pid& pid) {
    FieldReader reader;
    if (!reader.object(
            document, "",
            {"capture", "pid", "bundle", "policy", "unresponsive", "errors", "windows"})) {
        return reader.error();
    }
    // The caller's pid serves as the default and is overwritten in place, so the caller sees the
    // pid the document names.
    if (document.contains("pid")) pid = readPid(reader, document["pid"], "pid").value_or(pid);
    std::optional<std::string> bundle;
    reader.nullableString(document, "bundle", "", bundle);
    int policy = 0;
    readPolicy(reader, document, "", policy);
    // Faults in the fields end the load here, before the simulator is given the document.
    if (!reader.ok()) return reader.error();
    return sim::loadApplication(pid, document).error;
}

// Loads the document's desktop; the pids to run the fix for, or the fault.
std::string setUp(const json& document, ScenarioDesktop& desktop, std::vector<Pid>& pids) {
    // Tested first, because an empty object has none of the keys below and would otherwise be
    // taken for a window.
    if (document.is_object() && document.empty()) {
        return "an empty object: expected a capture, a window's element tree or a scenario";
    }
    // Scenario keys are tested before application keys, so a document with both "apps" and "pid"
    // is read as a scenario.
    if (document.is_object() && hasAny(document, {"apps", "events", "permission"})) {
        const ParsedScenario parsed = parseScenario(document);
        if (!parsed.error.empty()) return parsed.error;
        std::string error = desktop.setUpThrough(parsed.scenario);
        for (const auto& [pid, app] : desktop.apps()) {
            // Applications that are not running after the last event get no run.
            if (app.running) pids.push_back(pid);
        }
        return error;
    }
    // The entry must exist before loadCapture, which writes through pids[0]: a capture with pid
    // 431 turns the 1 into 431.
    pids.push_back(kApplicationPid);
    if (document.is_object() &&
        hasAny(document, {"windows", "unresponsive", "pid", "capture", "bundle", "policy"})) {
        return loadCapture(document, pids[0]);
    }
    // The application is added before the window that is opened in it. A document that is no
    // object also ends up here, and openWindow gives the error.
    sim::addApplication(kApplicationPid);
    return sim::openWindow(kApplicationPid, document).error;
}

}  // namespace

// The result may be the otherwise pointer itself, so that string must live as long as the result
// is used.
const char* reasonOf(FixStep test, const char* otherwise) {
    switch (test) {
        case FixStep::windowIsSheet:
            return "sheet";
        case FixStep::windowHasPanelIdentifier:
            return "identifier";
        case FixStep::windowIsDialog:
            return "subrole";
        default:
            return otherwise;
    }
}

Explanation explain(const json& document) {
    // Declared before the desktop, so it is destroyed after it and lasts through every run.
    const sim::World world;
    sim::setJournalFilter(sim::keepEverything);
    Explanation explanation;
    ScenarioDesktop desktop;
    std::vector<Pid> pids;
    explanation.error = setUp(document, desktop, pids);
    // setUp may have listed pids before it met a fault, so the error decides whether anything is
    // run.
    if (explanation.error.empty()) {
        for (Pid pid : pids) explanation.applications.push_back(runFix(pid));
    }
    return explanation;
}

}  // namespace tarvello::simtool
