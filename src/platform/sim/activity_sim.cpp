// platform/activity.h on the simulated desktop. What is held is the set of live objects, so it
// is right across a reset of the world by construction and needs no reset of its own.

#include "platform/activity.h"

#include <algorithm>

#include "platform/sim/activity_sim.h"

namespace tarvello::sim {

namespace {

std::vector<std::string>& held() {
    static std::vector<std::string> reasons;
    return reasons;
}

}  // namespace

const std::vector<std::string>& heldActivities() {
    return held();
}

}  // namespace tarvello::sim

namespace tarvello::platform {

struct Activity::Impl {
    std::string reason;
};

Activity::Activity(const std::string& reason) : impl_(std::make_unique<Impl>(Impl{reason})) {
    sim::held().push_back(reason);
}

Activity::~Activity() {
    auto& reasons = sim::held();
    reasons.erase(std::find(reasons.begin(), reasons.end(), impl_->reason));
}

}  // namespace tarvello::platform
