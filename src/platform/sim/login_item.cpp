// platform/login_item.h on the simulated desktop.

#include "platform/login_item.h"

#include "platform/sim/call_trace.h"
#include "platform/sim/journal.h"
#include "platform/sim/login_item_control.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

namespace {

struct LoginItem {
    int status = platform::kLoginItemNotRegistered;
    bool registerFails = false;
    bool unregisterFails = false;
};

LoginItem& loginItem() {
    return current<LoginItem>();
}

void record(PlatformCall::Name name, const std::string& call, bool succeeded = true) {
    traceCall(name);
    addToJournal(LoginItemCall{call, succeeded});
}

// Sets the status when the call succeeds, and records the call with its outcome.
bool change(PlatformCall::Name name, const std::string& call, bool fails, int statusOnSuccess) {
    if (!fails) loginItem().status = statusOnSuccess;
    record(name, call, !fails);
    return !fails;
}

}  // namespace

void setLoginItemStatus(int status) {
    loginItem().status = status;
}
int currentLoginItemStatus() {
    return loginItem().status;
}
void setRegisterFails(bool fails) {
    loginItem().registerFails = fails;
}
void setUnregisterFails(bool fails) {
    loginItem().unregisterFails = fails;
}

std::vector<std::string> loginItemCalls() {
    return journalFields(&LoginItemCall::operation);
}
std::vector<bool> loginItemCallResults() {
    return journalFields(&LoginItemCall::succeeded);
}

}  // namespace tarvello::sim

namespace tarvello::platform {

int loginItemStatus() {
    sim::record(sim::PlatformCall::Name::loginItemStatus, "loginItemStatus");
    return sim::loginItem().status;
}

bool registerLoginItem() {
    return sim::change(sim::PlatformCall::Name::registerLoginItem, "registerLoginItem",
                       sim::loginItem().registerFails, kLoginItemEnabled);
}

// As on the Mac, unregistering a service that is not registered fails (kSMErrorJobNotFound).
bool unregisterLoginItem() {
    const bool fails =
        sim::loginItem().unregisterFails || sim::loginItem().status == kLoginItemNotRegistered;
    return sim::change(sim::PlatformCall::Name::unregisterLoginItem, "unregisterLoginItem", fails,
                       kLoginItemNotRegistered);
}

}  // namespace tarvello::platform
