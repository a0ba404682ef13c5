// The explanation as one JSON object.

#include <cmath>

#include "explain/explain.h"

namespace tarvello::simtool {

namespace {

using nlohmann::json;
using platform::FixStep;

const char* decisionName(FixStep decision) {
    switch (decision) {
        case FixStep::written:
            return "written";
        case FixStep::atEdge:
            return "at-edge";
        case FixStep::notANumber:
            return "not-a-number";
        case FixStep::writeFailed:
            return "write-failed";
        case FixStep::noScrollBar:
            return "no-scroll-bar";
        case FixStep::noValue:
            return "no-value";
        default:
            return "no-browser";
    }
}

// The scroll bar, how it was found and the scroll area that named or held it; null for none.
json scrollBarJson(const Candidate& candidate) {
    if (!candidate.scrollBarHow) return nullptr;
    const bool byAttribute = candidate.scrollBarHow == FixStep::scrollBarByAttribute;
    return {{"how", byAttribute ? "attribute" : "orientation"},
            {"path", candidate.scrollBar},
            {"area", candidate.scrollBarArea}};
}

// The result of the write: 0 when it was made, its error code when it failed; null for none.
json writeResultJson(const Candidate& candidate) {
    if (candidate.decision == FixStep::written) return platform::kAXErrorSuccess;
    if (candidate.decision == FixStep::writeFailed) return static_cast<int>(candidate.outcome);
    return nullptr;
}

json failedReadsJson(const std::vector<FailedRead>& reads) {
    json list = json::array();
    for (const FailedRead& read : reads) {
        list.push_back(
            {{"element", read.element}, {"attribute", read.attribute}, {"result", read.result}});
    }
    return list;
}

json candidateJson(const Candidate& candidate) {
    json browser = nullptr;
    if (candidate.browserLevel) {
        browser = {{"level", *candidate.browserLevel}, {"path", candidate.browser}};
    }
    json deepest = nullptr;
    if (!candidate.deepest.empty()) {
        deepest = {{"level", candidate.deepestLevel}, {"paths", candidate.deepest}};
    }
    // JSON has no NaN: a value that is not a number is null, as is one never read.
    json value = nullptr;
    if (candidate.value && !std::isnan(*candidate.value)) value = *candidate.value;
    return {{"kind", candidate.kind},
            {"reason", candidate.reason},
            {"path", candidate.element},
            {"browser", browser},
            {"pruned", candidate.pruned},
            {"deepest", deepest},
            {"scrollAreas", candidate.scrollAreas},
            {"scrollBar", scrollBarJson(candidate)},
            {"value", value},
            {"decision", decisionName(candidate.decision)},
            {"writeResult", writeResultJson(candidate)},
            {"failedReads", failedReadsJson(candidate.failedReads)}};
}

json windowJson(const WindowTest& window) {
    return {{"path", window.element},
            {"candidate", window.test != FixStep::windowIsNoFileDialog},
            {"reason", reasonOf(window.test, "no-file-dialog")},
            {"sheets", window.sheets},
            {"failedReads", failedReadsJson(window.failedReads)}};
}

json requestJson(const sim::Request& request) {
    return {{"operation", request.operation},
            {"element", request.element},
            {"attribute", request.attribute.empty() ? json(nullptr) : json(request.attribute)},
            {"result", request.result}};
}

json applicationJson(const ApplicationRun& run) {
    json windows = json::array();
    for (const WindowTest& window : run.windows) windows.push_back(windowJson(window));
    json candidates = json::array();
    for (const Candidate& candidate : run.candidates)
        candidates.push_back(candidateJson(candidate));
    json requests = json::array();
    for (const sim::Request& request : run.requests) requests.push_back(requestJson(request));
    return {{"pid", run.pid},
            {"windowsRead", run.windowsRead},
            {"windowsValue", run.windowsValue.empty() ? json(nullptr) : json(run.windowsValue)},
            {"windows", windows},
            {"candidates", candidates},
            {"requests", run.requests.size()},
            {"requestList", requests}};
}

}  // namespace

json explanationJson(const Explanation& explanation) {
    json applications = json::array();
    for (const ApplicationRun& run : explanation.applications) {
        applications.push_back(applicationJson(run));
    }
    return {{"applications", applications}};
}

}  // namespace tarvello::simtool
