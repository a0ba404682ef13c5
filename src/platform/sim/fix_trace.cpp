#include "platform/sim/fix_trace_control.h"
#include "platform/sim/world.h"

#include "platform/sim/accessibility_state.h"

namespace tarvello::sim {

namespace {

struct FixTraceState {
    bool recording = false;
    std::vector<FixTraceEntry> entries;
};

FixTraceState& state() {
    return current<FixTraceState>();
}

}  // namespace

void recordFixTrace(bool on) {
    state().recording = on;
}

const std::vector<FixTraceEntry>& fixTrace() {
    return state().entries;
}

void clearFixTrace() {
    state().entries.clear();
}

}  // namespace tarvello::sim

namespace tarvello::platform {

void traceFix(FixStep step, const Element& element, double number) {
    if (!sim::state().recording) return;
    const OpaqueElement* handle = element.get();
    sim::state().entries.push_back({step, handle ? handle->pid : 0, sim::describe(handle), number});
}

}  // namespace tarvello::platform
