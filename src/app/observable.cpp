#include "app/observable.h"

#include <vector>

namespace tarvello {

Publisher::Subscription::~Subscription() {
    end();
}

Publisher::Subscription& Publisher::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        end();
        handlers_ = std::move(other.handlers_);
        id_ = other.id_;
    }
    return *this;
}

void Publisher::Subscription::end() {
    if (auto handlers = handlers_.lock()) handlers->erase(id_);
    handlers_.reset();
}

Publisher::Subscription Publisher::subscribe(std::function<void()> handler) {
    const int id = ++nextId_;
    handlers_->emplace(id, std::move(handler));
    return Subscription(handlers_, id);
}

void Publisher::send() const {
    // A handler may subscribe, unsubscribe or even end the publisher while we notify: walk the
    // subscribers of this moment, skip those that have ended since, and keep the map alive.
    const auto handlers = handlers_;
    std::vector<int> ids;
    ids.reserve(handlers->size());
    for (const auto& entry : *handlers) ids.push_back(entry.first);
    for (const int id : ids) {
        const auto found = handlers->find(id);
        if (found == handlers->end()) continue;
        // A copy, since the handler may end its own subscription.
        const std::function<void()> handler = found->second;
        handler();
    }
}

}  // namespace tarvello
