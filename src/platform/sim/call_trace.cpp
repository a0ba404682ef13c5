#include "platform/sim/call_trace.h"
#include "platform/sim/journal.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

void traceCall(const std::string& call) {
    addToJournal(PlatformCall{call});
}

std::vector<std::string> callTrace() {
    return journalFields(&PlatformCall::call);
}

}  // namespace tarvello::sim
