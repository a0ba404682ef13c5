#include "platform/sim/world.h"

#include "platform/sim/clock.h"

namespace tarvello::sim {

void resetWorld() {
    setClock(0.0);
}

}  // namespace tarvello::sim
