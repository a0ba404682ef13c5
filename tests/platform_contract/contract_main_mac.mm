// The contract tests run inside an application bundle with AppKit up, as the app itself does:
// the bundle gives the information dictionary and string table, AppKit the windows and menus.

#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    @autoreleasepool {
        [NSApplication sharedApplication];
        [NSApp finishLaunching];
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
}
