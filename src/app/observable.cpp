#include "app/observable.h"

#include <vector>

namespace tarvello {

Publisher::Subscription::~Subscription() {
    if (auto handlers = handlers_.lock()) handlers->erase(id_);
}

Publisher::Subscription Publisher::subscribe(std::function<void()> handler) {
    const int id = ++nextId_;
    handlers_->emplace(id, std::move(handler));
    return Subscription(handlers_, id);
}

void Publisher::send() const {
    // A handler may subscribe or unsubscribe while we notify, so walk a copy.
    std::vector<std::function<void()>> current;
    current.reserve(handlers_->size());
    for (const auto& entry : *handlers_) current.push_back(entry.second);
    for (const auto& handler : current) handler();
}

}  // namespace tarvello
