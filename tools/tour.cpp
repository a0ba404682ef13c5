#include "tour.h"

#include "tour_json.h"

namespace tarvello::runner {

std::string builtInTour() {
    return kTourJson;
}

}  // namespace tarvello::runner
