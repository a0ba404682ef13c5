#include "platform/sim/call_trace.h"
#include "platform/sim/journal.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

void traceCall(const std::string& call) {
    addToJournal(PlatformCall{call});
}

std::vector<std::string> callTrace() {
    std::vector<std::string> calls;
    for (const PlatformCall& call : journalOf<PlatformCall>()) calls.push_back(call.call);
    return calls;
}

}  // namespace tarvello::sim
