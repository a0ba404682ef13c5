#include "platform/sim/world.h"

#include "platform/sim/clock.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/ui_sim.h"

namespace tarvello::sim {

void resetWorld() {
    resetScheduler();
    resetUi();
    resetWorkspaceURLs();
    setClock(0.0);
}

}  // namespace tarvello::sim
