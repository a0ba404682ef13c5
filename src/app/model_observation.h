#pragma once

// The Model as view hosts watch it: each change it announces makes them render again.

#include <memory>

#include "app/model.h"
#include "platform/ui.h"

namespace tarvello {

// Subscribes to the Model's objectWillChange; the observation ends the subscription.
ui::Observe observeModel(std::shared_ptr<Model> model);

}  // namespace tarvello
