#pragma once

// The pull-down menu of the menu-bar icon.

#include <memory>

#include "app/model.h"
#include "platform/ui.h"

namespace tarvello {

class MenuContent {
  public:
    explicit MenuContent(std::shared_ptr<Model> model) : model_(std::move(model)) {}

    // The menu's rows, top to bottom: the permission group while the permission is missing,
    // then the two switches, the count, help and quit.
    ui::View body() const;

  private:
    std::vector<ui::View> permissionGroup() const;

    std::shared_ptr<Model> model_;
};

}  // namespace tarvello
