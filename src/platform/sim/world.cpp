#include "platform/sim/world.h"

#include "platform/sim/accessibility_sim.h"
#include "platform/sim/bundle_sim.h"
#include "platform/sim/call_trace.h"
#include "platform/sim/clock.h"
#include "platform/sim/defaults_sim.h"
#include "platform/sim/fix_trace_sim.h"
#include "platform/sim/login_item_sim.h"
#include "platform/sim/permission_sim.h"
#include "platform/sim/process_launch_sim.h"
#include "platform/sim/process_sim.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/ui_sim.h"
#include "platform/sim/workspace_sim.h"

namespace tarvello::sim {

void resetWorld() {
    resetScheduler();
    resetAccessibility();
    resetUi();
    resetWorkspaceURLs();
    setClock(0.0);
    resetWorkspace();
    resetProcess();
    resetCallTrace();
    resetFixTrace();
    resetDefaults();
    resetLoginItem();
    resetPermission();
    resetProcessLaunch();
    resetBundle();
}

}  // namespace tarvello::sim
