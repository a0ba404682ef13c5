#include "menu/tarvello_app.h"

#include "menu/menu_content.h"

namespace tarvello {

double menuIconOpacity(AppStatus status) {
    return status == AppStatus::working ? 1.0 : 0.4;
}

const std::shared_ptr<Model>& TarvelloApp::model() {
    if (!model_) model_ = Model::create();
    return model_;
}

platform::MenuBarExtra TarvelloApp::body() {
    const std::shared_ptr<Model>& model = this->model();
    return platform::MenuBarExtra{
        platform::image("MenuIcon").opacity(menuIconOpacity(model->currentStatus())),
        MenuContent(model).body()};
}

}  // namespace tarvello
