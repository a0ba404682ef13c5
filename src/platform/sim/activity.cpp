// platform/activity.h on the simulated desktop: nothing naps, the world only lists what is held.

#include "platform/activity.h"

#include <list>
#include <memory>

#include "platform/sim/activity_control.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

namespace {

// Shared with every activity held in it, which may end after its world. A list, so that each
// activity ends in constant time however many are held: every notification holds one.
struct Held {
    std::shared_ptr<std::list<std::string>> reasons = std::make_shared<std::list<std::string>>();
};

}  // namespace

const std::list<std::string>& heldActivities() {
    return *current<Held>().reasons;
}

}  // namespace tarvello::sim

namespace tarvello::platform {

struct Activity::Impl {
    std::shared_ptr<std::list<std::string>> heldIn;
    std::list<std::string>::iterator held;
};

Activity::Activity(const std::string& reason) {
    auto reasons = sim::current<sim::Held>().reasons;
    const auto held = reasons->insert(reasons->end(), reason);
    impl_ = std::make_unique<Impl>(Impl{std::move(reasons), held});
}

Activity::~Activity() {
    impl_->heldIn->erase(impl_->held);
}

}  // namespace tarvello::platform
