#pragma once

// Control of the simulated shared workspace: its running applications and its launch,
// termination and activation notifications.

#include <cstddef>
#include <vector>

#include "platform/workspace.h"

namespace tarvello::sim {

// The list runningApplications() reports, in this order; an entry may repeat. An entry without
// a launch date gets one: a repeat that of the first entry of its pid, any other the clock's.
void setRunningApplications(std::vector<platform::RunningApplication> applications);

// Appends the application without a word, as one that ran before the program started; dated as
// setRunningApplications dates it.
void listRunningApplication(const platform::RunningApplication& application);
// Appends the application, a new process dated now unless it has a date, and posts the launch
// notification for it, `announcedAfter` seconds later if that is above 0 (provided it still runs
// then: a real application is announced once it has finished launching). Gives the record as
// listed.
platform::RunningApplication launchApplication(const platform::RunningApplication& application,
                                               double announcedAfter = 0);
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
