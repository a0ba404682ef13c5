#include "platform/sim/call_trace.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

namespace {

struct CallTrace {
    bool recording = false;
    std::vector<std::string> calls;
};

CallTrace& callTraceState() {
    return current<CallTrace>();
}

}  // namespace

void recordCalls(bool on) {
    callTraceState().recording = on;
}

void traceCall(const std::string& call) {
    if (callTraceState().recording) callTraceState().calls.push_back(call);
}

const std::vector<std::string>& callTrace() {
    return callTraceState().calls;
}

}  // namespace tarvello::sim
