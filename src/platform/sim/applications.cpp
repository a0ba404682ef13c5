// The world-level launch and quit of an application on the simulated desktop.

#include "platform/sim/applications_control.h"

#include "platform/sim/workspace_control.h"

namespace tarvello::sim {

using platform::AXError;
using platform::Pid;

LoadResult startApplication(const DesktopApplication& application, Arrival arrival) {
    const Pid pid = application.record.processIdentifier;
    const LoadResult loaded = std::visit(
        [pid](const auto& tree) { return loadApplication(pid, tree); }, application.accessibility);
    if (!loaded) return loaded;
    setPace(pid, application.pace);
    setObserverCreateResult(pid, application.observerCreate);
    // Set for both, named or not: the pid may have been another application's.
    for (const char* name : {"AXWindowCreated", "AXSheetCreated"}) {
        const auto results = application.notifications.find(name);
        const RegistrationResults given =
            results == application.notifications.end() ? RegistrationResults{} : results->second;
        setNotificationResults(pid, name, given.first, given.then);
    }
    if (arrival == Arrival::running) {
        listRunningApplication(application.record);
    } else {
        launchApplication(application.record, application.announcedAfter);
    }
    return loaded;
}

void stopApplication(Pid pid, Departure departure) {
    removeApplication(pid);
    if (departure == Departure::quits) {
        quitApplication(pid);
    } else {
        vanishApplication(pid);
    }
}

}  // namespace tarvello::sim
