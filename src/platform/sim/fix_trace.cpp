#include "platform/sim/fix_trace_control.h"

#include "platform/sim/accessibility_state.h"
#include "platform/sim/journal.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

std::vector<FixTraceEntry> fixTrace(const JournalMark& since) {
    return journalOf<FixTraceEntry>(since);
}

}  // namespace tarvello::sim

namespace tarvello::platform {

void traceFix(FixStep step, const Element& element, double number) {
    const OpaqueElement* handle = element.get();
    sim::addToJournal(
        sim::FixTraceEntry{step, handle ? handle->pid : 0, sim::describe(handle), number});
}

}  // namespace tarvello::platform
