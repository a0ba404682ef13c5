#include "help/help_window.h"

namespace tarvello {

// Placeholder until the window host exists: showing only counts.
HelpWindow& HelpWindow::shared() {
    static HelpWindow instance;
    return instance;
}

void HelpWindow::show(const std::shared_ptr<Model>&) {
    ++showCount_;
}

void HelpWindow::resetShared() {
    shared() = HelpWindow{};
}

}  // namespace tarvello
