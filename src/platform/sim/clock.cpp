#include "platform/sim/clock.h"

namespace tarvello::sim {

namespace {
double virtualNow = 0.0;
}

double now() {
    return virtualNow;
}
void advanceClock(double seconds) {
    virtualNow += seconds;
}
void setClock(double seconds) {
    virtualNow = seconds;
}

}  // namespace tarvello::sim
