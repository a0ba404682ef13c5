#include "app/model_observation.h"

namespace tarvello {

ui::Observe observeModel(std::shared_ptr<Model> model) {
    return [model = std::move(model)](std::function<void()> willChange) -> ui::Observation {
        return std::make_shared<Publisher::Subscription>(
            model->objectWillChange().subscribe(std::move(willChange)));
    };
}

}  // namespace tarvello
