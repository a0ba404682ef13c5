// The explanation as text for someone who has never read the dialog fix. Every name in it comes
// from the file and goes through printable(), so that none can break a line or forge one.

#include "explain/explain.h"
#include "words/error_names.h"
#include "words/escaping.h"
#include "words/numbers.h"

namespace tarvello::simtool {

namespace {

using platform::FixStep;

std::string codeText(platform::AXError code) {
    return code == platform::kAXErrorSuccess ? "ok" : errorCode(code);
}

std::string listed(const std::vector<std::string>& elements) {
    std::string text;
    for (const std::string& element : elements) {
        text += (text.empty() ? "" : ", ") + printable(element);
    }
    return text;
}

// `"AXRole" of W (-25202 invalid element), …`.
std::string failedText(const std::vector<FailedRead>& reads) {
    std::string text;
    for (const FailedRead& read : reads) {
        text += (text.empty() ? "" : ", ") + ("\"" + printable(read.attribute) + "\" of ") +
                printable(read.element) + " (" + codeText(read.result) + ")";
    }
    return text;
}

void printFailedReads(const std::vector<FailedRead>& reads, std::ostream& out) {
    if (reads.empty()) return;
    out << "    These reads failed: " << failedText(reads) << ".\n";
}

// Whether the read is of the window's own role, identifier or subrole, which its test asks.
bool isTestRead(const WindowTest& window, const FailedRead& read) {
    return read.element == window.element &&
           (read.attribute == "AXRole" || read.attribute == "AXIdentifier" ||
            read.attribute == "AXSubrole");
}

const char* windowText(FixStep test) {
    switch (test) {
        case FixStep::windowIsSheet:
            return "a file dialog, because its role is \"AXSheet\"";
        case FixStep::windowHasPanelIdentifier:
            return "a file dialog, because its identifier contains \"open-panel\" or "
                   "\"save-panel\"";
        case FixStep::windowIsDialog:
            return "a file dialog, because its subrole is \"AXDialog\"";
        default:
            return "not a file dialog: its role is not \"AXSheet\", its identifier names no Open "
                   "or Save panel, its subrole is not \"AXDialog\"";
    }
}

// What the search did not find may be there behind a read that failed.
const char* readable(const Candidate& candidate) {
    return candidate.failedReads.empty() ? "" : ", as far as could be read";
}

void printBrowser(const Candidate& candidate, std::ostream& out) {
    if (candidate.browserLevel) {
        out << "    Browser: " << printable(candidate.browser) << ", " << *candidate.browserLevel
            << (*candidate.browserLevel == 1 ? " level" : " levels") << " below the candidate.\n";
    }
    if (!candidate.pruned.empty()) {
        out << "    Not searched below " << listed(candidate.pruned)
            << ": lists, outlines and tables (\"AXList\", \"AXOutline\", \"AXTable\") are "
               "passed over.\n";
    }
    if (!candidate.deepest.empty()) {
        out << "    The search reached level " << candidate.deepestLevel
            << ", the deepest it goes, at " << listed(candidate.deepest)
            << "; nothing below is read.\n";
    }
    if (!candidate.browserLevel) {
        out << "    No browser (role \"AXBrowser\") at or below the candidate in the part "
               "searched"
            << readable(candidate) << ": nothing to scroll.\n";
    }
}

void printScrollBar(const Candidate& candidate, std::ostream& out) {
    if (candidate.scrollBarHow == FixStep::scrollBarByAttribute) {
        out << "    Scroll bar: " << printable(candidate.scrollBar)
            << ", named by the \"AXHorizontalScrollBar\" of the scroll area "
            << printable(candidate.scrollBarArea) << ".\n";
    } else if (candidate.scrollBarHow == FixStep::scrollBarByOrientation) {
        out << "    Scroll bar: " << printable(candidate.scrollBar)
            << ", the first child of the scroll area " << printable(candidate.scrollBarArea)
            << " with the role \"AXScrollBar\" and the orientation "
               "\"AXHorizontalOrientation\" (the area names no \"AXHorizontalScrollBar\").\n";
    } else if (candidate.scrollAreas.empty()) {
        out << "    No scroll bar: the browser has no child with the role \"AXScrollArea\""
            << readable(candidate) << ".\n";
    } else {
        out << "    No scroll bar: the browser's scroll areas (" << listed(candidate.scrollAreas)
            << ") name no \"AXHorizontalScrollBar\" and hold no horizontal \"AXScrollBar\""
            << readable(candidate) << ".\n";
    }
}

// The failed read of the scroll bar's value, if it failed.
const FailedRead* failedValue(const Candidate& candidate) {
    for (const FailedRead& read : candidate.failedReads) {
        if (read.element == candidate.scrollBar && read.attribute == "AXValue") return &read;
    }
    return nullptr;
}

void printDecision(const Candidate& candidate, std::ostream& out) {
    const std::string value = candidate.value ? decimal(*candidate.value) : "";
    switch (candidate.decision) {
        case FixStep::noValue:
            if (const FailedRead* failed = failedValue(candidate)) {
                out << "    Its value (\"AXValue\") could not be read (" << codeText(failed->result)
                    << "): nothing written.\n";
                return;
            }
            out << "    Its value (\"AXValue\") does not read as a number: nothing written.\n";
            return;
        case FixStep::notANumber:
            out << "    Its value is NaN, not a number: nothing written.\n";
            return;
        case FixStep::atEdge:
            out << "    Its value is " << value
                << ", at the right edge already (0.999 or more): nothing written.\n";
            return;
        case FixStep::written:
            out << "    Its value is " << value
                << ", left of the right edge (below 0.999): written " << value << " → "
                << decimal(candidate.outcome) << ".\n";
            return;
        case FixStep::writeFailed:
            out << "    Its value is " << value
                << ", left of the right edge (below 0.999), but writing 1 failed ("
                << codeText(static_cast<platform::AXError>(candidate.outcome)) << ").\n";
            return;
        default:
            return;
    }
}

void printCandidate(const Candidate& candidate, std::size_t number, std::ostream& out) {
    out << "  Candidate " << number << ": the " << candidate.kind << " "
        << printable(candidate.element) << "\n";
    printFailedReads(candidate.failedReads, out);
    printBrowser(candidate, out);
    if (!candidate.browserLevel) return;
    printScrollBar(candidate, out);
    if (candidate.scrollBarHow) printDecision(candidate, out);
}

void printWindows(const ApplicationRun& run, std::ostream& out) {
    if (run.windowsRead != platform::kAXErrorSuccess) {
        out << "  Its windows (\"AXWindows\") could not be read (" << codeText(run.windowsRead)
            << "): nothing to look at.\n";
        return;
    }
    if (run.windows.empty() && run.windowsValue != "list") {
        out << "  Its windows (\"AXWindows\") read as "
            << (run.windowsValue == "element" ? "an " : "a ")
            << (run.windowsValue == "other" ? "value of another kind" : run.windowsValue)
            << ", not a list of windows: nothing to look at.\n";
        return;
    }
    if (run.windows.empty()) out << "  It has no windows.\n";
    for (const WindowTest& window : run.windows) {
        std::vector<FailedRead> tests;
        std::vector<FailedRead> others;
        for (const FailedRead& read : window.failedReads) {
            (isTestRead(window, read) ? tests : others).push_back(read);
        }
        out << "  Window " << printable(window.element) << ": ";
        if (window.test == FixStep::windowIsNoFileDialog && !tests.empty()) {
            out << "not known to be a file dialog, since these reads failed: " << failedText(tests)
                << ".\n";
            printFailedReads(others, out);
        } else {
            out << windowText(window.test) << ".\n";
            printFailedReads(window.failedReads, out);
        }
        for (const std::string& sheet : window.sheets) {
            out << "    Its child " << printable(sheet)
                << " has the role \"AXSheet\": a candidate.\n";
        }
    }
    if (!run.windows.empty() && run.candidates.empty()) {
        out << "  No window is a file dialog or holds a sheet: nothing to fix.\n";
    }
}

}  // namespace

void printExplanation(const Explanation& explanation, std::ostream& out) {
    if (!explanation.permission) {
        out << "Tarvello does not hold the accessibility permission at the end of the scenario: "
               "the system refuses each of its requests ("
            << codeText(platform::kAXErrorAPIDisabled) << ").\n";
    }
    for (const ApplicationRun& run : explanation.applications) {
        out << "Application " << run.pid << "\n";
        printWindows(run, out);
        for (std::size_t i = 0; i < run.candidates.size(); ++i) {
            printCandidate(run.candidates[i], i + 1, out);
        }
        out << "  Requests (" << run.requests.size() << "):\n";
        for (const sim::Request& request : run.requests) {
            out << "    " << request.operation << "(" << printable(request.element)
                << (request.attribute.empty() ? "" : ", " + printable(request.attribute))
                << "): " << codeText(request.result) << "\n";
        }
    }
}

}  // namespace tarvello::simtool
