// platform/dispatch.h on the simulated desktop: every queue and timer runs in the scheduler.

#include "platform/dispatch.h"

#include <cstdio>
#include <cstdlib>

#include "platform/sim/call_trace.h"
#include "platform/sim/scheduler.h"

namespace tarvello::platform {

void mainQueueAsync(Task task) {
    sim::traceCall(sim::PlatformCall::Name::mainQueueAsync);
    sim::submit(sim::kMainQueue, sim::now(), std::move(task));
}

// Code outside any task is the test or runner acting as the main thread.
bool onMainQueue() {
    const std::string label = sim::currentQueueLabel();
    return label.empty() || label == "main";
}

// Traps, as the Mac does in every build: main-only state touched from another queue is a race.
void expectMainQueue() {
    if (onMainQueue()) return;
    std::fprintf(stderr, "main-queue code ran on the queue \"%s\"\n",
                 sim::currentQueueLabel().c_str());
    std::abort();
}

struct SerialQueue::Impl {
    int queue;
    std::string label;
};

SerialQueue::SerialQueue(const std::string& label, QualityOfService)
    : impl_(std::make_shared<Impl>(Impl{sim::makeQueue(label), label})) {
    sim::traceCall(sim::PlatformCall::Name::serialQueue, label);
}

void SerialQueue::asyncAfter(double delay, Task task) const {
    sim::submit(impl_->queue, sim::now() + delay, std::move(task));
}

const std::string& SerialQueue::label() const {
    return impl_->label;
}

struct RepeatingTimer::Impl {
    double interval;
    Task handler;
    bool valid = true;
    double nextFire = 0.0;
};

namespace {

void fire(const std::shared_ptr<RepeatingTimer::Impl>& timer) {
    if (!timer->valid) return;
    timer->handler();
    if (!timer->valid) return;
    // A late timer fires once and keeps its schedule, as a run-loop timer does.
    do {
        timer->nextFire += timer->interval;
    } while (timer->nextFire <= sim::now());
    sim::submit(sim::kMainQueue, timer->nextFire, [timer] { fire(timer); });
}

}  // namespace

RepeatingTimer::RepeatingTimer(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::shared_ptr<RepeatingTimer> RepeatingTimer::schedule(double interval, Task handler) {
    sim::traceCall(sim::PlatformCall::Name::scheduleRepeatingTimer, "", false, interval);
    auto impl =
        std::make_shared<Impl>(Impl{interval, std::move(handler), true, sim::now() + interval});
    sim::submit(sim::kMainQueue, impl->nextFire, [impl] { fire(impl); });
    return std::make_shared<RepeatingTimer>(impl);
}

void RepeatingTimer::invalidate() {
    sim::traceCall(sim::PlatformCall::Name::invalidateRepeatingTimer);
    impl_->valid = false;
}
bool RepeatingTimer::isValid() const {
    return impl_->valid;
}

}  // namespace tarvello::platform
