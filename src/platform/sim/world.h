#pragma once

// The whole simulated desktop: one reset point that puts every facility back to its start.

namespace tarvello::sim {

// Clears every simulated facility (applications, clock, queues, settings, windows, logs).
void resetWorld();

}  // namespace tarvello::sim
