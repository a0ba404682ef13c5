#pragma once

// The program's entry: the application main with TarvelloApp as the application description.

#include <memory>

namespace tarvello {

class Model;

// Runs the application until it terminates and would then return 0. On the simulated desktop
// it sets the application up and returns at once: the scheduler is the event loop there.
int runTarvello();

// The running application's Model; empty before start-up.
std::shared_ptr<Model> applicationModel();

}  // namespace tarvello
