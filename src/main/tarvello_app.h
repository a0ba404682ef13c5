#pragma once

// The application description: it owns the one Model and declares the one scene, the
// menu-bar extra with its icon and menu.

#include <memory>
#include <vector>

#include "app/model.h"
#include "platform/ui.h"

namespace tarvello {

class TarvelloApp {
  public:
    // The scene, evaluated again after each change the Model announces.
    platform::MenuBarExtra body();
    // The one Model, constructed on the first read and kept for the life of the process.
    const std::shared_ptr<Model>& model();

  private:
    std::shared_ptr<Model> model_;
};

// The standard shortcuts of an application window for the help window: quit, copy, select all,
// close and minimise.
std::vector<platform::MainMenu> mainMenu();

// Full strength while working, dimmed otherwise; no other level.
double menuIconOpacity(AppStatus status);
// What VoiceOver reads for the icon: the name, and while dimmed, why.
ui::Text menuIconLabel(AppStatus status);

}  // namespace tarvello
