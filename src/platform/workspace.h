#pragma once

// The shared workspace (NSWorkspace) and its running applications (NSRunningApplication).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility.h"

namespace tarvello::platform {

// What the watcher reads of an NSRunningApplication, taken when the record is handed out.
struct RunningApplication {
    Pid processIdentifier = 0;
    std::optional<std::string> bundleURLPath;  // the file path of bundleURL, when there is one
    int activationPolicy = 0;                  // 0 is NSApplicationActivationPolicyRegular
    std::optional<std::string> localizedName;
    // launchDate in seconds since 1970, known for an application Launch Services started. It
    // tells two processes apart that held the same pid one after the other: every record of one
    // process gives the same date, and two processes never share one.
    std::optional<double> launchDate = std::nullopt;
};

// NSWorkspace.sharedWorkspace.runningApplications, in the platform's order.
std::vector<RunningApplication> runningApplications();

enum class WorkspaceNotification {
    didLaunchApplication,
    didTerminateApplication,
    didActivateApplication
};

// The handler gets the notification's user-info entry under NSWorkspaceApplicationKey, or
// nullopt when there is no user info, no such entry, or an entry that is no running application.
using WorkspaceHandler = std::function<void(const std::optional<RunningApplication>& application)>;

// A block observer on the workspace's notification centre, for any sender, delivered on the
// main operation queue. Destroying the registration removes the observer, so it moves but is
// never copied.
class WorkspaceObserver {
  public:
    WorkspaceObserver() = default;
    WorkspaceObserver(const WorkspaceObserver&) = delete;
    WorkspaceObserver& operator=(const WorkspaceObserver&) = delete;
    // Defined beside Impl, where it is complete.
    WorkspaceObserver(WorkspaceObserver&&) noexcept;
    WorkspaceObserver& operator=(WorkspaceObserver&&) noexcept;
    ~WorkspaceObserver();

    struct Impl;
    explicit WorkspaceObserver(std::unique_ptr<Impl> impl);

  private:
    std::unique_ptr<Impl> impl_;
};

WorkspaceObserver addWorkspaceObserver(WorkspaceNotification name, WorkspaceHandler handler);

// openURL: with a URL made from the text; false when the text is no URL or nothing opened it.
bool openURL(const std::string& url);
// activateFileViewerSelectingURLs: with file URLs given as paths.
void activateFileViewerSelectingURLs(const std::vector<std::string>& filePaths);

}  // namespace tarvello::platform
