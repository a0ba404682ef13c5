// platform/login_item.h on the simulated desktop.

#include "platform/login_item.h"
#include "platform/sim/world.h"

#include "platform/sim/call_trace.h"
#include "platform/sim/login_item_control.h"

namespace tarvello::sim {

namespace {

struct LoginItem {
    int status = platform::kLoginItemNotRegistered;
    bool registerFails = false;
    bool unregisterFails = false;
    std::vector<std::string> calls;
    std::vector<bool> results;
};

LoginItem& loginItem() {
    return current<LoginItem>();
}

void record(const std::string& call) {
    loginItem().calls.push_back(call);
    loginItem().results.push_back(true);
    traceCall(call + "()");
}

// Sets the status when the call succeeds; the outcome is the recorded call's.
bool change(bool fails, int statusOnSuccess) {
    loginItem().results.back() = !fails;
    if (fails) return false;
    loginItem().status = statusOnSuccess;
    return true;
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

const std::vector<std::string>& loginItemCalls() {
    return loginItem().calls;
}
const std::vector<bool>& loginItemCallResults() {
    return loginItem().results;
}

}  // namespace tarvello::sim

namespace tarvello::platform {

int loginItemStatus() {
    sim::record("loginItemStatus");
    return sim::loginItem().status;
}

bool registerLoginItem() {
    sim::record("registerLoginItem");
    return sim::change(sim::loginItem().registerFails, kLoginItemEnabled);
}

// As on the Mac, unregistering a service that is not registered fails (kSMErrorJobNotFound).
bool unregisterLoginItem() {
    sim::record("unregisterLoginItem");
    const bool fails =
        sim::loginItem().unregisterFails || sim::loginItem().status == kLoginItemNotRegistered;
    return sim::change(fails, kLoginItemNotRegistered);
}

}  // namespace tarvello::platform
