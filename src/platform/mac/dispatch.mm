#include "platform/dispatch.h"

#import <Foundation/Foundation.h>

#include <dispatch/dispatch.h>

namespace tarvello::platform {

namespace {

dispatch_qos_class_t qosClass(QualityOfService qos) {
    switch (qos) {
        case QualityOfService::unspecified:
            return QOS_CLASS_UNSPECIFIED;
        case QualityOfService::background:
            return QOS_CLASS_BACKGROUND;
        case QualityOfService::utility:
            return QOS_CLASS_UTILITY;
        case QualityOfService::userInitiated:
            return QOS_CLASS_USER_INITIATED;
        case QualityOfService::userInteractive:
            return QOS_CLASS_USER_INTERACTIVE;
    }
    return QOS_CLASS_UNSPECIFIED;
}

// Repeating timers may fire this share of their interval late, so the system can coalesce them.
constexpr double kTimerTolerance = 0.1;

}  // namespace

void mainQueueAsync(Task task) {
    dispatch_async(dispatch_get_main_queue(), ^{
      task();
    });
}

bool onMainQueue() {
    return NSThread.isMainThread;
}

void expectMainQueue() {
    dispatch_assert_queue(dispatch_get_main_queue());
}

struct SerialQueue::Impl {
    dispatch_queue_t queue;
    std::string label;
};

SerialQueue::SerialQueue(const std::string& label, QualityOfService qos) {
    dispatch_queue_attr_t attributes = dispatch_queue_attr_make_with_autorelease_frequency(
        DISPATCH_QUEUE_SERIAL, DISPATCH_AUTORELEASE_FREQUENCY_INHERIT);
    attributes = dispatch_queue_attr_make_with_qos_class(attributes, qosClass(qos), 0);
    impl_ = std::make_shared<Impl>(Impl{dispatch_queue_create(label.c_str(), attributes), label});
}

void SerialQueue::asyncAfter(double delay, Task task) const {
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(delay * NSEC_PER_SEC)),
                   impl_->queue, ^{
                     task();
                   });
}

const std::string& SerialQueue::label() const {
    return impl_->label;
}

struct RepeatingTimer::Impl {
    NSTimer* timer;
};

RepeatingTimer::RepeatingTimer(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::shared_ptr<RepeatingTimer> RepeatingTimer::schedule(double interval, Task handler) {
    NSTimer* timer = [NSTimer scheduledTimerWithTimeInterval:interval
                                                     repeats:YES
                                                       block:^(NSTimer*) {
                                                         handler();
                                                       }];
    timer.tolerance = interval * kTimerTolerance;
    return std::make_shared<RepeatingTimer>(std::make_shared<Impl>(Impl{timer}));
}

void RepeatingTimer::invalidate() {
    [impl_->timer invalidate];
}

bool RepeatingTimer::isValid() const {
    return impl_->timer.valid;
}

}  // namespace tarvello::platform
