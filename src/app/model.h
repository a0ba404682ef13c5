#pragma once

// The program's one observable application state.

#include <cstdint>
#include <functional>
#include <memory>

#include "app/observable.h"
#include "platform/dispatch.h"

namespace tarvello {

enum class AppStatus { working, permissionNeeded, switchedOff };

// The argument that marks the start that follows the grant of the permission.
inline constexpr const char* kJustGrantedArgument = "--just-granted";

class Model : public std::enable_shared_from_this<Model> {
  public:
    // Opens the help window for a Model; the program's root hands it in, as the help window
    // stands above the Model.
    using ShowHelp = std::function<void(const std::shared_ptr<Model>&)>;

    // Use create(): the start-up steps need the Model to be shared already.
    static std::shared_ptr<Model> create(ShowHelp showHelp = nullptr);
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    bool trusted() const { return trusted_; }
    std::int64_t fixedCount() const { return fixedCount_; }
    bool enabled() const { return enabled_; }
    bool launchAtLogin() const { return launchAtLogin_; }
    bool justGranted() const { return justGranted_; }
    AppStatus currentStatus() const;

    void setEnabled(bool value);
    void setLaunchAtLogin(bool value);

    void applyLaunchAtLogin(bool previous);
    void refreshLaunchAtLogin();
    void checkPermission();
    void relaunch(bool justGrantedFlag);
    // Opens or re-shows the help window for this Model; nothing without a ShowHelp.
    void showHelp();

    // Observers hear of each assignment to a published field before it is stored.
    Publisher& objectWillChange() { return objectWillChange_; }

  private:
    Model() = default;
    void construct();
    void askPermission();
    void showHelpAtStart();
    void startPoll();
    void setTrusted(bool value);
    void setFixedCount(std::int64_t value);

    Publisher objectWillChange_;
    bool trusted_ = false;
    std::int64_t fixedCount_ = 0;
    bool enabled_ = true;
    bool launchAtLogin_ = false;
    bool justGranted_ = false;
    std::shared_ptr<platform::RepeatingTimer> timer_;
    ShowHelp showHelp_;
};

}  // namespace tarvello
