#include "platform/sim/world.h"

#include "platform/sim/accessibility_control.h"
#include "platform/sim/bundle_control.h"
#include "platform/sim/call_trace.h"
#include "platform/sim/clock.h"
#include "platform/sim/defaults_control.h"
#include "platform/sim/fix_trace_control.h"
#include "platform/sim/login_item_control.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/process_control.h"
#include "platform/sim/process_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/ui_control.h"
#include "platform/sim/workspace_control.h"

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
