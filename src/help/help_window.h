#pragma once

// The one help window, created on the first show and kept for the life of the process.

#include <memory>

namespace tarvello {

class Model;

class HelpWindow {
  public:
    static HelpWindow& shared();
    // Opens the help window for model, or brings the existing one back; activates the app.
    void show(const std::shared_ptr<Model>& model);

    // Ends the process-wide instance; only the simulated desktop calls it, between instances.
    static void resetShared();
};

}  // namespace tarvello
