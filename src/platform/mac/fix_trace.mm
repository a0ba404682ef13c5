#include "platform/fix_trace.h"

namespace tarvello::platform {

// Only the simulated desktop explains runs; the app keeps no trace.
void traceFix(FixStep, const Element&, double) {}

}  // namespace tarvello::platform
