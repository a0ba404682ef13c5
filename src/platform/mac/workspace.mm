#include "platform/workspace.h"

#import <AppKit/AppKit.h>

#include "platform/mac/ns_string.h"

namespace tarvello::platform {

namespace {

RunningApplication record(NSRunningApplication* application) {
    RunningApplication result;
    result.processIdentifier = application.processIdentifier;
    if (NSString* path = application.bundleURL.path) result.bundleURLPath = toStdString(path);
    result.activationPolicy = static_cast<int>(application.activationPolicy);
    if (NSString* name = application.localizedName) result.localizedName = toStdString(name);
    if (NSDate* launched = application.launchDate) {
        result.launchDate = launched.timeIntervalSince1970;
    }
    return result;
}

NSNotificationName notificationName(WorkspaceNotification name) {
    switch (name) {
        case WorkspaceNotification::didLaunchApplication:
            return NSWorkspaceDidLaunchApplicationNotification;
        case WorkspaceNotification::didTerminateApplication:
            return NSWorkspaceDidTerminateApplicationNotification;
        case WorkspaceNotification::didActivateApplication:
            return NSWorkspaceDidActivateApplicationNotification;
    }
    return NSWorkspaceDidLaunchApplicationNotification;
}

std::optional<RunningApplication> applicationOf(NSNotification* notification) {
    id application = notification.userInfo[NSWorkspaceApplicationKey];
    if (![application isKindOfClass:[NSRunningApplication class]]) return std::nullopt;
    return record(application);
}

}  // namespace

// Removes the observer when destroyed, so it is built in place and never copied: a copy's end
// would remove the live registration.
struct WorkspaceObserver::Impl {
    explicit Impl(id<NSObject> observerToken) : token(observerToken) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { [NSWorkspace.sharedWorkspace.notificationCenter removeObserver:token]; }

    id<NSObject> token;
};

WorkspaceObserver::WorkspaceObserver(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WorkspaceObserver::WorkspaceObserver(WorkspaceObserver&&) noexcept = default;
WorkspaceObserver& WorkspaceObserver::operator=(WorkspaceObserver&&) noexcept = default;
WorkspaceObserver::~WorkspaceObserver() = default;

std::vector<RunningApplication> runningApplications() {
    std::vector<RunningApplication> result;
    for (NSRunningApplication* application in NSWorkspace.sharedWorkspace.runningApplications)
        result.push_back(record(application));
    return result;
}

WorkspaceObserver addWorkspaceObserver(WorkspaceNotification name, WorkspaceHandler handler) {
    id<NSObject> token = [NSWorkspace.sharedWorkspace.notificationCenter
        addObserverForName:notificationName(name)
                    object:nil
                     queue:NSOperationQueue.mainQueue
                usingBlock:^(NSNotification* notification) {
                  handler(applicationOf(notification));
                }];
    return WorkspaceObserver(std::make_unique<WorkspaceObserver::Impl>(token));
}

bool openURL(const std::string& url) {
    NSString* text = toNSString(url);
    NSURL* target = text ? [NSURL URLWithString:text] : nil;
    if (!target) return false;
    return [NSWorkspace.sharedWorkspace openURL:target];
}

void activateFileViewerSelectingURLs(const std::vector<std::string>& filePaths) {
    NSMutableArray<NSURL*>* urls = [NSMutableArray array];
    for (const std::string& path : filePaths) {
        NSString* text = toNSString(path);
        if (text.length > 0) [urls addObject:[NSURL fileURLWithPath:text]];
    }
    [NSWorkspace.sharedWorkspace activateFileViewerSelectingURLs:urls];
}

}  // namespace tarvello::platform
