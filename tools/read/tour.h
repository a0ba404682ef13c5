#pragma once

// The built-in tour: the scenario tarvello-sim plays when it is given none.

#include <string>

namespace tarvello::simtool {

// The text of tests/data/scenarios/tour.json, built into the program.
std::string builtInTour();

}  // namespace tarvello::simtool
