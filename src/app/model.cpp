#include "app/model.h"

#include <string>

#include "platform/defaults.h"
#include "platform/login_item.h"
#include "platform/process.h"
#include "watcher/watcher.h"

namespace tarvello {

namespace {

constexpr const char* kEnabledKey = "enabled";
constexpr const char* kHelpShownKey = "helpShown";

// A published field tells its observers before it takes the new value, equal or not.
template <typename T>
void publish(const Publisher& publisher, T& field, T value) {
    platform::expectMainQueue();
    publisher.send();
    field = value;
}

// Only a stored boolean counts; a missing key or another kind of value means on.
bool enabledAtStart() {
    const platform::DefaultsObject stored = platform::objectForKey(kEnabledKey);
    return stored.kind == platform::DefaultsObjectKind::boolean ? stored.boolValue : true;
}

bool loginItemEnabled() {
    return platform::loginItemStatus() == platform::kLoginItemEnabled;
}

}  // namespace

std::shared_ptr<Model> Model::create(ShowHelp showHelp) {
    std::shared_ptr<Model> model(new Model());
    model->showHelp_ = std::move(showHelp);
    model->construct();
    return model;
}

// The start-up steps, in their order; the weak references need the Model to be shared already.
void Model::construct() {
    platform::expectMainQueue();
    trusted_ = false;
    fixedCount_ = 0;
    enabled_ = enabledAtStart();
    launchAtLogin_ = loginItemEnabled();
    justGranted_ = platform::hasProcessArgument(kJustGrantedArgument);
    timer_.reset();
    Watcher::shared().enabled.store(enabled_, std::memory_order_relaxed);
    Watcher::shared().onChange = [weak = weak_from_this()] {
        if (auto model = weak.lock()) model->setFixedCount(Watcher::shared().fixedCount);
    };
    askPermission();
    showHelpAtStart();
    startPoll();
}

// The flag is recorded before the window is queued; the window opens once start-up is over.
void Model::showHelpAtStart() {
    if (platform::boolForKey(kHelpShownKey) && !justGranted_) return;
    platform::setBoolForKey(true, kHelpShownKey);
    platform::mainQueueAsync([model = shared_from_this()] { model->showHelp(); });
}

void Model::showHelp() {
    if (showHelp_) showHelp_(shared_from_this());
}

AppStatus Model::currentStatus() const {
    if (!trusted_) return AppStatus::permissionNeeded;
    return enabled_ ? AppStatus::working : AppStatus::switchedOff;
}

void Model::setTrusted(bool value) {
    publish(objectWillChange_, trusted_, value);
}

void Model::setFixedCount(std::int64_t value) {
    publish(objectWillChange_, fixedCount_, value);
}

// The watcher only stops fixing new dialogs; it keeps its applications either way.
void Model::setEnabled(bool value) {
    publish(objectWillChange_, enabled_, value);
    platform::setBoolForKey(value, kEnabledKey);
    Watcher::shared().enabled.store(value, std::memory_order_relaxed);
}

void Model::setLaunchAtLogin(bool value) {
    const bool previous = launchAtLogin_;
    publish(objectWillChange_, launchAtLogin_, value);
    applyLaunchAtLogin(previous);
}

// A failed change falls back to what the system reports, on the next turn of the main queue.
// While the system's status stays put, the exchange ends after at most two passes.
void Model::applyLaunchAtLogin(bool previous) {
    if (previous == launchAtLogin_) return;
    const bool changed =
        launchAtLogin_ ? platform::registerLoginItem() : platform::unregisterLoginItem();
    if (changed) return;
    platform::mainQueueAsync([weak = weak_from_this()] {
        if (auto model = weak.lock()) model->refreshLaunchAtLogin();
    });
}

void Model::refreshLaunchAtLogin() {
    const bool enabledNow = loginItemEnabled();
    const bool previous = launchAtLogin_;
    publish(objectWillChange_, launchAtLogin_, enabledNow);
    applyLaunchAtLogin(previous);
}

}  // namespace tarvello
