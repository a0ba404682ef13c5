#include "help/help_window.h"

namespace tarvello {

// Placeholder until the window host exists: showing does nothing yet.
HelpWindow& HelpWindow::shared() {
    static HelpWindow instance;
    return instance;
}

void HelpWindow::show(const std::shared_ptr<Model>&) {}

void HelpWindow::resetShared() {}

}  // namespace tarvello
