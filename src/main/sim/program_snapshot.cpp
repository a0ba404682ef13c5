#include "main/sim/program_snapshot.h"

#include "app/model.h"
#include "main/entry.h"
#include "watcher/watcher.h"

namespace tarvello {

namespace {

const char* statusName(AppStatus status) {
    switch (status) {
        case AppStatus::working:
            return "working";
        case AppStatus::permissionNeeded:
            return "permissionNeeded";
        case AppStatus::switchedOff:
            return "switchedOff";
    }
    return "";
}

}  // namespace

std::optional<ProgramSnapshot> programSnapshot() {
    const auto model = applicationModel();
    if (!model) return std::nullopt;
    return ProgramSnapshot{model->trusted(),
                           model->enabled(),
                           model->launchAtLogin(),
                           model->fixedCount(),
                           statusName(model->currentStatus()),
                           Watcher::shared().failures};
}

}  // namespace tarvello
