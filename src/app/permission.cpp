// How the Model gets and follows the accessibility permission, and restarts the program.

#include <string>

#include "app/model.h"
#include "platform/accessibility.h"
#include "platform/bundle.h"
#include "platform/process.h"
#include "watcher/watcher.h"

namespace tarvello {

namespace {

constexpr double kPollInterval = 2.0;

}  // namespace

// The system shows its own prompt when the permission is missing; the answer comes later.
void Model::askPermission() {
    setTrusted(platform::isProcessTrustedWithOptions(true));
    if (trusted_) Watcher::shared().start();
}

void Model::startPoll() {
    timer_ = platform::RepeatingTimer::schedule(kPollInterval, [weak = weak_from_this()] {
        if (auto model = weak.lock()) model->checkPermission();
    });
}

void Model::checkPermission() {
    platform::expectMainQueue();
    const bool granted = platform::isProcessTrusted();
    // A grant this instance has not seen yet restarts the program; the instance is ending, so
    // trusted stays as it is.
    if (granted && !trusted_) {
        relaunch(true);
        return;
    }
    if (trusted_ != granted) setTrusted(granted);
    if (granted) Watcher::shared().start();
}

// The shell outlives this instance and opens the bundle again one second later, which gives
// this instance time to quit. The program ends even when the shell cannot start.
void Model::relaunch(bool justGrantedFlag) {
    platform::expectMainQueue();
    if (timer_) timer_->invalidate();
    const std::string bundlePath = platform::mainBundlePath();
    platform::launchProcess(platform::kRelaunchShell,
                            {"-c", platform::kRelaunchShellLine, bundlePath,
                             justGrantedFlag ? kJustGrantedArgument : ""});
    platform::terminateApplication();
}

}  // namespace tarvello
