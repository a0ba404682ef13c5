/*
 * Gives each caller its own copy of the text in kTourJson.
 */
#include "read/tour.h"

#include "tour_json.h"

namespace tarvello::simtool {

std::string builtInTour() {
    return kTourJson;
}

}  // namespace tarvello::simtool
