#pragma once

// The steps of the dialog fix, reported as it takes them, so that a tool can explain a run from
// the run itself rather than from a second copy of the algorithm. The simulated desktop records
// them; on the Mac they cost an empty call.

#include "platform/accessibility.h"

namespace tarvello::platform {

enum class FixStep {
    notified,  // the element a notification names, reached by the full scan, looked at first
    // A window and why it is a candidate (or not).
    windowIsSheet,             // its role is "AXSheet"
    windowHasPanelIdentifier,  // its identifier names an Open or Save panel
    windowIsDialog,            // its subrole is "AXDialog"
    windowIsNoFileDialog,      // none of these
    sheetOfWindow,             // a child of a window with the role "AXSheet": a candidate
    candidateAgain,            // the window or sheet just named is a candidate already
    // The search in one candidate, in order.
    candidate,               // the candidate whose search begins
    pruned,                  // an "AXList", "AXOutline" or "AXTable": nothing below is searched
    deepestLevel,            // at the deepest level, the number: its children are not read
    browser,                 // the browser found; the number is its level below the candidate
    scrollArea,              // a scroll area of the browser, looked into
    scrollBarByAttribute,    // the scroll area's "AXHorizontalScrollBar"
    scrollBarByOrientation,  // the scroll area's first child with a horizontal orientation
    value,                   // the scroll bar's "AXValue", as the number
    // How the candidate ended.
    noBrowser,
    noScrollBar,
    noValue,      // the value could not be read, or is no number
    notANumber,   // the value is NaN
    atEdge,       // the value is at the right edge already
    written,      // the number is the value written
    writeFailed,  // the number is the error code
};

// `element` is the window, sheet, candidate, element or scroll bar the step is about.
void traceFix(FixStep step, const Element& element, double number = 0.0);

}  // namespace tarvello::platform
