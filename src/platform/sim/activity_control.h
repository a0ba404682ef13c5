#pragma once

// The simulated desktop's activities: it naps nothing, it only counts what is held.

#include <list>
#include <string>

namespace tarvello::sim {

// The reasons of the activities that are held now, oldest first.
const std::list<std::string>& heldActivities();

}  // namespace tarvello::sim
