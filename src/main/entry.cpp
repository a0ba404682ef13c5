#include "main/entry.h"

#include "app/model_observation.h"
#include "main/tarvello_app.h"
#include "platform/process.h"

namespace tarvello {

namespace {

// Never destroyed, as the Model it owns lives to the end of the process: nothing runs at exit.
std::shared_ptr<TarvelloApp>& application() {
    static auto* app = new std::shared_ptr<TarvelloApp>;
    return *app;
}

}  // namespace

int runTarvello() {
    // Registered before the application is made, so it ends after everything the making
    // registers in its turn.
    platform::atProcessEnd([] { application().reset(); });
    auto app = std::make_shared<TarvelloApp>();
    application() = app;
    return platform::runApplication(platform::Application{
        [app] { return app->body(); },
        [app](std::function<void()> willChange) {
            return observeModel(app->model())(std::move(willChange));
        },
        // With the icon hidden (a crowded menu bar) opening the app again is the only way in.
        [app] { app->model()->showHelp(); }, mainMenu()});
}

std::shared_ptr<Model> applicationModel() {
    return application() ? application()->model() : nullptr;
}

}  // namespace tarvello
