#include "main/tarvello_app.h"

#include "help/help_window.h"
#include "menu/menu_content.h"

namespace tarvello {

double menuIconOpacity(AppStatus status) {
    return status == AppStatus::working ? 1.0 : 0.4;
}

ui::Text menuIconLabel(AppStatus status) {
    switch (status) {
        case AppStatus::working:
            break;
        case AppStatus::permissionNeeded:
            return ui::localized("Tarvello, permission needed");
        case AppStatus::switchedOff:
            return ui::localized("Tarvello, switched off");
    }
    return ui::localized("Tarvello");
}

std::vector<platform::MainMenu> mainMenu() {
    using platform::StandardAction;
    using ui::localized;
    return {
        {localized("Tarvello"), {{localized("Quit Tarvello"), StandardAction::terminate, "q"}}},
        {localized("Edit"),
         {{localized("Copy"), StandardAction::copy, "c"},
          {localized("Select All"), StandardAction::selectAll, "a"}}},
        {localized("Window"),
         {{localized("Close"), StandardAction::performClose, "w"},
          {localized("Minimize"), StandardAction::performMiniaturize, "m"}}},
    };
}

const std::shared_ptr<Model>& TarvelloApp::model() {
    if (!model_) {
        model_ = Model::create(
            [](const std::shared_ptr<Model>& model) { HelpWindow::shared().show(model); });
    }
    return model_;
}

platform::MenuBarExtra TarvelloApp::body() {
    const std::shared_ptr<Model>& model = this->model();
    const AppStatus status = model->currentStatus();
    return platform::MenuBarExtra{ui::image("MenuIcon").opacity(menuIconOpacity(status)),
                                  MenuContent(model).body(), menuIconLabel(status)};
}

}  // namespace tarvello
