// The trust checks of platform/accessibility.h on the simulated desktop.

#include "platform/accessibility.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/call_trace.h"
#include "platform/sim/journal.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

namespace {

struct Permission {
    bool trusted = false;
    bool withdrawn = false;
};

Permission& permission() {
    return current<Permission>();
}

}  // namespace

void setTrusted(bool trusted) {
    // Worked out before trusted is overwritten, since it needs the old value. Granting and then
    // revoking gives true, a second revoke keeps it true, and granting again clears it. A revoke
    // where trust was never given leaves it false.
    permission().withdrawn = !trusted && (permission().trusted || permission().withdrawn);
    permission().trusted = trusted;
}
bool permissionWithdrawn() {
    return permission().withdrawn;
}
int promptsShown() {
    return static_cast<int>(journalCount<Prompt>());
}
}  // namespace tarvello::sim

namespace tarvello::platform {

bool isProcessTrustedWithOptions(bool prompt) {
    sim::traceCall(sim::PlatformCall::Name::isProcessTrustedWithOptions, "", prompt);
    // A prompt is journaled only while trust is missing, and showing it grants nothing: the call
    // still returns false until setTrusted(true).
    if (prompt && !sim::permission().trusted) sim::addToJournal(sim::Prompt{});
    return sim::permission().trusted;
}

bool isProcessTrusted() {
    sim::traceCall(sim::PlatformCall::Name::isProcessTrusted);
    return sim::permission().trusted;
}

}  // namespace tarvello::platform
