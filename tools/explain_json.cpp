// The explanation as one JSON object.

#include <cmath>

#include "explain.h"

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

json candidateJson(const Candidate& candidate) {
    json browser = nullptr;
    if (candidate.browserLevel) {
        browser = {{"level", *candidate.browserLevel}, {"path", candidate.browser}};
    }
    json scrollBar = nullptr;
    if (candidate.scrollBarHow) {
        const bool byAttribute = candidate.scrollBarHow == FixStep::scrollBarByAttribute;
        scrollBar = {{"how", byAttribute ? "attribute" : "orientation"},
                     {"path", candidate.scrollBar}};
    }
    // JSON has no NaN: a value that is not a number is null, as is one never read.
    json value = nullptr;
    if (candidate.value && !std::isnan(*candidate.value)) value = *candidate.value;
    json described = {{"kind", candidate.kind},
                      {"reason", candidate.reason},
                      {"path", candidate.element},
                      {"browser", browser},
                      {"pruned", candidate.pruned},
                      {"scrollBar", scrollBar},
                      {"value", value},
                      {"decision", decisionName(candidate.decision)}};
    if (candidate.notified) described["notified"] = true;
    return described;
}

}  // namespace

json explanationJson(const Explanation& explanation) {
    json applications = json::array();
    for (const ApplicationRun& run : explanation.applications) {
        json candidates = json::array();
        for (const Candidate& candidate : run.candidates)
            candidates.push_back(candidateJson(candidate));
        applications.push_back(
            {{"pid", run.pid}, {"requests", run.requests.size()}, {"candidates", candidates}});
    }
    return {{"applications", applications}};
}

}  // namespace tarvello::simtool
