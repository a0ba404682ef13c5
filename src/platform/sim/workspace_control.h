#pragma once

// Control of the simulated shared workspace: its running applications and its launch,
// termination and activation notifications.

#include <cstddef>
#include <vector>

#include "platform/workspace.h"

namespace tarvello::sim {

// The list runningApplications() reports, in this order; an entry may repeat.
void setRunningApplications(std::vector<platform::RunningApplication> applications);

// Appends the application and posts the launch notification for it.
void launchApplication(const platform::RunningApplication& application);
// Removes every entry of pid and posts the termination notification for the first one.
void quitApplication(platform::Pid pid);
// Posts the activation notification for the first entry of pid.
void activateRunningApplication(platform::Pid pid);
// Removes every entry of pid without any notification, as a crashed process disappears.
void vanishApplication(platform::Pid pid);

// What a notification's user info holds; only `application` carries a running application.
enum class UserInfo { application, none, noApplicationEntry, entryOfOtherType };

// Posts a notification as the workspace does: each observer of that name gets it in a task on
// the main queue, provided the observer still exists when the task runs.
void postWorkspaceNotification(platform::WorkspaceNotification name,
                               const platform::RunningApplication& application,
                               UserInfo userInfo = UserInfo::application);

// Workspace observers that have not been removed.
std::size_t workspaceObserverCount();

// What the workspace was asked to open and reveal, in order. Both only record what was asked;
// nothing on the simulated desktop handles them.
std::vector<std::string> openedURLs();
std::vector<std::vector<std::string>> revealedFiles();

}  // namespace tarvello::sim
