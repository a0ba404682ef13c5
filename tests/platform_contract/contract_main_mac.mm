// The contract tests run inside an application bundle with AppKit up, as the app itself does:
// the bundle gives the information dictionary and string table, AppKit the windows and menus.

#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    @autoreleasepool {
        [NSApplication sharedApplication];
        [NSApp finishLaunching];
        ::testing::InitGoogleTest(&argc, argv);
        // A process without a window in front is napped, and a napped process's timers fire
        // late: the timing cases allow only a quarter of a second, so no nap while they run.
        id<NSObject> activity = [NSProcessInfo.processInfo
            beginActivityWithOptions:NSActivityUserInitiated | NSActivityLatencyCritical
                              reason:@"platform contract tests with timing checks"];
        const int result = RUN_ALL_TESTS();
        [NSProcessInfo.processInfo endActivity:activity];
        return result;
    }
}
