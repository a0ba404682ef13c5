#include "app/entry.h"

#include "app/model.h"

namespace tarvello {

namespace {

std::shared_ptr<Model>& application() {
    static std::shared_ptr<Model> model;
    return model;
}

}  // namespace

// Stand-in for the application main: constructs and keeps the Model that TarvelloApp will own.
int runTarvello() {
    application() = Model::create();
    return 0;
}

std::shared_ptr<Model> applicationModel() {
    return application();
}

void resetApplication() {
    application().reset();
}

}  // namespace tarvello
