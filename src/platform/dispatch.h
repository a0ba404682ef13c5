#pragma once

// Dispatch queues and main-run-loop timers (GCD and NSTimer on the Mac).

#include <functional>
#include <memory>
#include <string>

namespace tarvello::platform {

using Task = std::function<void()>;

// dispatch_async on the main queue.
void mainQueueAsync(Task task);

// True while the current code runs on the main queue (the main thread).
bool onMainQueue();

// Marks code that may run only on the main queue. Off it, the process traps, in release builds
// too and on the simulated desktop alike: main-only state touched from another queue is a data
// race, and a crash report is worth more than state silently corrupted.
void expectMainQueue();

enum class QualityOfService { unspecified, background, utility, userInitiated, userInteractive };

// A serial dispatch queue: one task at a time, autorelease frequency inherited, no target
// queue. Copies share the one queue.
class SerialQueue {
  public:
    SerialQueue(const std::string& label, QualityOfService qos);
    // dispatch_after: runs the task `delay` seconds from now, with unspecified quality of service.
    void asyncAfter(double delay, Task task) const;
    const std::string& label() const;

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

// A repeating timer on the main run loop in its default mode, first firing one interval after
// it is scheduled. It fires until invalidated; destroying the handle does not stop it.
class RepeatingTimer {
  public:
    static std::shared_ptr<RepeatingTimer> schedule(double interval, Task handler);
    // One handle per timer, shared by pointer: a copy would only hide who may invalidate it.
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;
    void invalidate();
    bool isValid() const;

    struct Impl;
    explicit RepeatingTimer(std::shared_ptr<Impl> impl);

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace tarvello::platform
