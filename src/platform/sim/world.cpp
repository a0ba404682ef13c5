#include "platform/sim/world.h"

#include "platform/sim/accessibility_sim.h"
#include "platform/sim/clock.h"
#include "platform/sim/process_sim.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/workspace_sim.h"

namespace tarvello::sim {

void resetWorld() {
    resetScheduler();
    resetAccessibility();
    setClock(0.0);
    resetWorkspace();
    resetProcess();
}

}  // namespace tarvello::sim
