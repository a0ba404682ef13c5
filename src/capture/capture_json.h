#pragma once

// A capture written in the element format of tests/data/README.md.

#include "capture/capture.h"
#include "capture/json_text.h"

namespace tarvello::capture {

// The application object: "windows", "errors" and "unresponsive" as the simulated desktop reads
// them, beside "pid" and "capture" (how many elements, the limits and which were reached).
JsonValue applicationJson(const CapturedApplication& capture);

// A scenario in which the application runs with the permission granted and the dialog appears
// one second in: the first sheet of a window (also listed as a window when the capture lists it
// so), else the frontmost window. Everything else is there from the start.
JsonValue scenarioJson(const CapturedApplication& capture);

}  // namespace tarvello::capture
