#include "explain/explain.h"

#include <utility>
#include <variant>

#include "desktop/scenario_desktop.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/fix_trace_control.h"
#include "platform/sim/journal.h"
#include "platform/sim/overloaded.h"
#include "platform/sim/world.h"
#include "read/scenario.h"
#include "watcher/fix_dialogs.h"

namespace tarvello::simtool {

using nlohmann::json;
using platform::Pid;
using sim::FieldReader;
using sim::item;
using sim::member;

namespace {

using nlohmann::json;
using platform::FixStep;

constexpr Pid kApplicationPid = 1;

Candidate found(const char* kind, const char* reason, const std::string& element) {
    Candidate candidate;
    candidate.kind = kind;
    candidate.reason = reason;
    candidate.element = element;
    return candidate;
}

// Folds the fix's steps and requests into windows and candidates. The candidates are searched in
// the order they were found, so the n-th search is the n-th candidate found. A window's failed
// reads come before its test (its own) and after it (its children's, looking for sheets).
class TraceReader {
  public:
    explicit TraceReader(ApplicationRun& run) : run_(run) {}

    void read(const sim::Request& request) {
        run_.requests.push_back(request);
        if (request.element == "application") {
            if (request.attribute == "AXWindows") run_.windowsRead = request.result;
            return;
        }
        // An element without the attribute is no failure: most elements lack most attributes.
        if (request.result == platform::kAXErrorSuccess ||
            request.result == platform::kAXErrorAttributeUnsupported) {
            return;
        }
        const FailedRead failed{request.element, request.attribute, request.result};
        if (run_.candidates.empty()) {
            pending_.push_back(failed);
        } else {
            run_.candidates.back().failedReads.push_back(failed);
        }
    }

    void read(const sim::FixTraceEntry& entry) {
        switch (entry.step) {
            case FixStep::windowIsSheet:
            case FixStep::windowHasPanelIdentifier:
            case FixStep::windowIsDialog:
            case FixStep::windowIsNoFileDialog:
                run_.windows.push_back({entry.element, entry.step, {}, {}});
                sortPending();
                if (entry.step != FixStep::windowIsNoFileDialog) {
                    found_.push_back(found("window", reasonOf(entry.step), entry.element));
                }
                return;
            case FixStep::sheetOfWindow:
                if (!run_.windows.empty()) run_.windows.back().sheets.push_back(entry.element);
                found_.push_back(found("sheet", "sheet", entry.element));
                return;
            case FixStep::candidateAgain:
                // Met before in this run: it is searched once, as the first one found.
                if (!found_.empty()) found_.pop_back();
                return;
            case FixStep::candidate:
                finish();
                run_.candidates.push_back(
                    next_ < found_.size() ? found_[next_] : found("window", "", entry.element));
                ++next_;
                return;
            default:
                if (!run_.candidates.empty()) readSearch(run_.candidates.back(), entry);
        }
    }

    // The failed reads after the last window's test are of its children.
    void finish() {
        if (run_.windows.empty()) return;
        auto& reads = run_.windows.back().failedReads;
        reads.insert(reads.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }

  private:
    // The window just tested owns the failed reads of itself; the others before its test were
    // of the children of the window before it.
    void sortPending() {
        WindowTest& tested = run_.windows.back();
        WindowTest* before =
            run_.windows.size() > 1 ? &run_.windows[run_.windows.size() - 2] : nullptr;
        std::vector<FailedRead> own;
        for (FailedRead& failed : pending_) {
            auto& to = failed.element == tested.element || !before ? own : before->failedReads;
            to.push_back(std::move(failed));
        }
        pending_.clear();
        tested.failedReads = std::move(own);
    }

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
                candidate.scrollBarArea =
                    candidate.scrollAreas.empty() ? "" : candidate.scrollAreas.back();
                return;
            case FixStep::value:
                candidate.value = entry.number;
                return;
            default:
                candidate.decision = entry.step;
                candidate.outcome = entry.number;
        }
    }

    ApplicationRun& run_;
    std::vector<Candidate> found_;
    std::size_t next_ = 0;
    std::vector<FailedRead> pending_;
};

const char* kindOf(const platform::Value& value) {
    if (std::holds_alternative<platform::ElementList>(value)) return "list";
    if (std::holds_alternative<std::string>(value)) return "string";
    if (std::holds_alternative<double>(value)) return "number";
    if (std::holds_alternative<platform::Element>(value)) return "element";
    return "other";
}

ApplicationRun runFix(Pid pid) {
    const std::size_t first = sim::journal().size();
    fixDialogs(pid);
    ApplicationRun run;
    run.pid = pid;
    TraceReader reader(run);
    const std::vector<sim::JournalEntry>& journal = sim::journal();
    for (std::size_t i = first; i < journal.size(); ++i) {
        std::visit(sim::Overloaded{[&](const sim::Request& request) { reader.read(request); },
                                   [&](const sim::FixTraceEntry& step) { reader.read(step); },
                                   [](const auto&) {}},
                   journal[i].what);
    }
    reader.finish();
    // The fix keeps no value, only whether it is a list; asked again of the unchanged desktop,
    // the application gives the same answer, after the requests told.
    if (run.windowsRead == platform::kAXErrorSuccess) {
        run.windowsValue =
            kindOf(platform::copyAttributeValue(platform::createApplication(pid), "AXWindows"));
    }
    return run;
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
    // The fix runs on its own here, so the simulated Tarvello's pid is free.
    if (document.contains("pid")) {
        pid = readPid(reader, document["pid"], "pid", false).value_or(pid);
    }
    std::optional<std::string> bundle;
    reader.nullableString(document, "bundle", "", bundle);
    int policy = 0;
    readPolicy(reader, document, "", policy);
    if (!reader.ok()) return reader.error();
    return sim::loadApplication(pid, document).error;
}

// Whether Tarvello holds the permission once all the scenario's events have happened.
bool permissionAtTheEnd(const Scenario& scenario) {
    bool held = scenario.permission;
    for (const Event& event : scenario.events) {
        if (const auto* permission = std::get_if<SetPermission>(&event.action)) {
            held = permission->granted;
        }
    }
    return held;
}

// Loads the scenario's desktop after all its events.
std::string setUpScenario(const json& document, ScenarioDesktop& desktop, std::vector<Pid>& pids,
                          bool& permission) {
    const ParsedScenario parsed = parseScenario(document);
    if (!parsed.error.empty()) return parsed.error;
    if (std::string error = desktop.setUpThrough(parsed.scenario); !error.empty()) return error;
    // Without the permission the system refuses every request, whether it was never granted or
    // withdrawn; the simulated desktop refuses them once it has been withdrawn.
    permission = permissionAtTheEnd(parsed.scenario);
    if (!permission) {
        sim::setTrusted(true);
        sim::setTrusted(false);
    }
    for (const auto& [pid, app] : desktop.apps()) {
        if (app.running) pids.push_back(pid);
    }
    if (pids.empty()) return "no application is running at the end of the scenario: nothing to fix";
    return "";
}

// Loads the document's desktop; the pids to run the fix for, or the fault.
std::string setUp(const json& document, ScenarioDesktop& desktop, std::vector<Pid>& pids,
                  bool& permission) {
    switch (documentKind(document).kind) {
        case DocumentKind::nothing:
            return "an empty object: expected a capture, a window's element tree or a scenario";
        case DocumentKind::report:
            return "this is a report of a run (it has \"instances\"), not a capture, a window's "
                   "element tree or a scenario";
        case DocumentKind::scenario:
            return setUpScenario(document, desktop, pids, permission);
        case DocumentKind::capture:
            pids.push_back(kApplicationPid);
            return loadCapture(document, pids[0]);
        case DocumentKind::elementTree:
            break;
    }
    pids.push_back(kApplicationPid);
    sim::addApplication(kApplicationPid);
    return sim::openWindow(kApplicationPid, document).error;
}

}  // namespace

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
    const sim::World world;
    Explanation explanation;
    ScenarioDesktop desktop;
    std::vector<Pid> pids;
    explanation.error = setUp(document, desktop, pids, explanation.permission);
    if (explanation.error.empty()) {
        for (Pid pid : pids) explanation.applications.push_back(runFix(pid));
    }
    return explanation;
}

}  // namespace tarvello::simtool
