#include "platform/sim/world.h"

#include "platform/sim/bundle_sim.h"
#include "platform/sim/call_trace.h"
#include "platform/sim/clock.h"
#include "platform/sim/defaults_sim.h"
#include "platform/sim/login_item_sim.h"
#include "platform/sim/permission_sim.h"
#include "platform/sim/process_launch_sim.h"
#include "platform/sim/scheduler.h"

namespace tarvello::sim {

void resetWorld() {
    resetScheduler();
    setClock(0.0);
    resetCallTrace();
    resetDefaults();
    resetLoginItem();
    resetPermission();
    resetProcessLaunch();
    resetBundle();
}

}  // namespace tarvello::sim
