#pragma once

// The pull-down menu of the menu-bar icon, and the way to the accessibility settings.

#include <memory>

#include "app/model.h"
#include "platform/ui.h"

namespace tarvello {

class MenuContent {
  public:
    explicit MenuContent(std::shared_ptr<Model> model) : model_(std::move(model)) {}

    // The menu's rows, top to bottom: the permission group while the permission is missing,
    // then the two switches, the count, help and quit.
    platform::View body() const;

  private:
    std::vector<platform::View> permissionGroup() const;

    std::shared_ptr<Model> model_;
};

// Opens the Accessibility page under Privacy & Security in the system settings.
void openAccessibilitySettings();

}  // namespace tarvello
