#pragma once

// The one help window, created on the first show and kept for the life of the process.

#include <memory>

#include "platform/ui.h"

namespace tarvello {

class Model;

class HelpWindow {
  public:
    static HelpWindow& shared();
    HelpWindow(const HelpWindow&) = delete;
    HelpWindow& operator=(const HelpWindow&) = delete;
    // Opens the help window for model, or brings the existing one back (then model is not
    // used: the window keeps showing the Model it was made with); activates the application.
    // Main thread only.
    void show(const std::shared_ptr<Model>& model);

  private:
    HelpWindow() = default;
    std::shared_ptr<platform::Window> window;
};

}  // namespace tarvello
