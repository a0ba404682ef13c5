#include "platform/sim/world.h"

#include "platform/sim/clock.h"
#include "platform/sim/scheduler.h"

namespace tarvello::sim {

void resetWorld() {
    resetScheduler();
    setClock(0.0);
}

}  // namespace tarvello::sim
