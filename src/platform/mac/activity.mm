#include "platform/activity.h"

#import <Foundation/Foundation.h>

#include "platform/mac/ns_string.h"

namespace tarvello::platform {

// The token that beginActivityWithOptions: returns; endActivity: takes it back.
struct Activity::Impl {
    id<NSObject> token = nil;
};

Activity::Activity(const std::string& reason) : impl_(std::make_unique<Impl>()) {
    impl_->token = [NSProcessInfo.processInfo
        beginActivityWithOptions:NSActivityUserInitiatedAllowingIdleSystemSleep
                          reason:toNSStringOrEmpty(reason)];
}

Activity::~Activity() {
    [NSProcessInfo.processInfo endActivity:impl_->token];
}

}  // namespace tarvello::platform
