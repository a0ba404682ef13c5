#include "platform/sim/call_trace.h"

#include <sstream>

#include "platform/sim/journal.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

void traceCall(PlatformCall::Name name, std::string argument, bool flag, double interval) {
    addToJournal(PlatformCall{name, std::move(argument), flag, interval});
}

std::string callText(const PlatformCall& call) {
    using Name = PlatformCall::Name;
    switch (call.name) {
        case Name::objectForKey:
            return "objectForKey(" + call.argument + ")";
        case Name::boolForKey:
            return "boolForKey(" + call.argument + ")";
        case Name::setBoolForKey:
            return std::string("setBoolForKey(") + (call.flag ? "true, " : "false, ") +
                   call.argument + ")";
        case Name::loginItemStatus:
            return "loginItemStatus()";
        case Name::registerLoginItem:
            return "registerLoginItem()";
        case Name::unregisterLoginItem:
            return "unregisterLoginItem()";
        case Name::launchProcess:
            return "launchProcess(" + call.argument + ")";
        case Name::terminateApplication:
            return "terminateApplication()";
        case Name::isProcessTrusted:
            return "isProcessTrusted()";
        case Name::isProcessTrustedWithOptions:
            return call.flag ? "isProcessTrustedWithOptions(prompt)"
                             : "isProcessTrustedWithOptions()";
        case Name::mainQueueAsync:
            return "mainQueueAsync()";
        case Name::serialQueue:
            return "SerialQueue(" + call.argument + ")";
        case Name::scheduleRepeatingTimer: {
            std::ostringstream text;
            text << "RepeatingTimer::schedule(" << call.interval << ")";
            return text.str();
        }
        case Name::invalidateRepeatingTimer:
            return "RepeatingTimer::invalidate()";
        case Name::mainBundlePath:
            return "mainBundlePath()";
    }
    return "";
}

std::vector<std::string> callTrace() {
    std::vector<std::string> trace;
    for (const PlatformCall& call : journalOf<PlatformCall>()) trace.push_back(callText(call));
    return trace;
}

}  // namespace tarvello::sim
