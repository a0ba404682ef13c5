#pragma once

// The simulated desktop's virtual clock, in seconds since the world began.

namespace tarvello::sim {

double now();
// A blocking request (an accessibility call to an unresponsive application) costs time.
void advanceClock(double seconds);
void setClock(double seconds);

}  // namespace tarvello::sim
