// The contract tests' helper application: a regular app with one document window holding a
// scroll view wider than the window, so another process can read and scroll it.

#import <AppKit/AppKit.h>

int main() {
    @autoreleasepool {
        NSApplication* app = NSApplication.sharedApplication;
        app.activationPolicy = NSApplicationActivationPolicyRegular;
        NSWindow* window = [[NSWindow alloc]
            initWithContentRect:NSMakeRect(200, 200, 400, 300)
                      styleMask:NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                                NSWindowStyleMaskResizable
                        backing:NSBackingStoreBuffered
                          defer:NO];
        window.releasedWhenClosed = NO;
        window.title = @"Contract Helper";
        NSScrollView* scrollView = [[NSScrollView alloc] initWithFrame:window.contentView.bounds];
        scrollView.hasHorizontalScroller = YES;
        scrollView.hasVerticalScroller = YES;
        // Overlay scrollers come and go with the pointer; a legacy one is always there to read.
        scrollView.scrollerStyle = NSScrollerStyleLegacy;
        scrollView.documentView = [[NSView alloc] initWithFrame:NSMakeRect(0, 0, 2000, 1000)];
        window.contentView = scrollView;
        [window makeKeyAndOrderFront:nil];
        [app run];
    }
    return 0;
}
