// platform/activity.h on the simulated desktop: nothing naps, the world only lists what is held.

#include "platform/activity.h"

#include <algorithm>
#include <memory>

#include "platform/sim/activity_control.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

namespace {

// Shared with every activity held in it, which may end after its world.
struct Held {
    std::shared_ptr<std::vector<std::string>> reasons =
        std::make_shared<std::vector<std::string>>();
};

}  // namespace

const std::vector<std::string>& heldActivities() {
    return *current<Held>().reasons;
}

}  // namespace tarvello::sim

namespace tarvello::platform {

struct Activity::Impl {
    std::string reason;
    std::shared_ptr<std::vector<std::string>> heldIn;
};

Activity::Activity(const std::string& reason)
    : impl_(std::make_unique<Impl>(Impl{reason, sim::current<sim::Held>().reasons})) {
    impl_->heldIn->push_back(reason);
}

Activity::~Activity() {
    auto& reasons = *impl_->heldIn;
    reasons.erase(std::find(reasons.begin(), reasons.end(), impl_->reason));
}

}  // namespace tarvello::platform
