#pragma once

// A change notification without data: subscribers re-read whatever they show.

#include <functional>
#include <map>
#include <memory>

namespace tarvello {

class Publisher {
  public:
    // Ends the subscription when destroyed; harmless after the publisher is gone.
    class Subscription {
      public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        // Ends the subscription held so far, then takes over the other one.
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription();

      private:
        friend class Publisher;
        Subscription(std::weak_ptr<std::map<int, std::function<void()>>> handlers, int id)
            : handlers_(std::move(handlers)), id_(id) {}
        void end();
        std::weak_ptr<std::map<int, std::function<void()>>> handlers_;
        int id_ = 0;
    };

    Publisher() = default;
    // A copy would share the subscribers, so a notice of one would reach the other's.
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    [[nodiscard]] Subscription subscribe(std::function<void()> handler);
    void send() const;

  private:
    std::shared_ptr<std::map<int, std::function<void()>>> handlers_ =
        std::make_shared<std::map<int, std::function<void()>>>();
    int nextId_ = 0;
};

}  // namespace tarvello
