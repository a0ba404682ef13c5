#include "platform/ui.h"

#import <AppKit/AppKit.h>

#include "platform/mac/menu_renderer.h"
#include "platform/mac/ns_string.h"

using tarvello::platform::Application;
using tarvello::platform::Observation;

// Puts the menu-bar extra up once the application has finished launching, and keeps it in step
// with the state the application observes.
@interface TarvelloAppDelegate : NSObject <NSApplicationDelegate>
- (instancetype)initWithApplication:(const Application&)application;
@end

@implementation TarvelloAppDelegate {
    Application _application;
    NSStatusItem* _statusItem;
    NSMenu* _menu;
    Observation _observation;
}

- (instancetype)initWithApplication:(const Application&)application {
    self = [super init];
    if (self) _application = application;
    return self;
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
    (void)notification;
    _statusItem = [NSStatusBar.systemStatusBar statusItemWithLength:NSVariableStatusItemLength];
    _menu = [[NSMenu alloc] init];
    _menu.autoenablesItems = NO;
    _statusItem.menu = _menu;
    [self render];
    __weak TarvelloAppDelegate* weakSelf = self;
    _observation = tarvello::platform::renderAfterChanges(_application.observe,
                                                          [weakSelf] { [weakSelf render]; });
}

- (void)render {
    if (!_application.body) return;
    tarvello::platform::MenuBarExtra scene = _application.body();
    NSImage* icon = [NSImage imageNamed:tarvello::platform::toNSStringOrEmpty(scene.label.name)];
    [icon setTemplate:YES];
    _statusItem.button.image = icon;
    _statusItem.button.alphaValue = scene.label.modifiers.opacity;
    tarvello::platform::fillMenu(_menu, scene.content);
}

// With the icon out of sight (behind the notch, or left out of the menu bar by the system),
// opening the application again is the user's one way in.
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag {
    (void)sender;
    (void)flag;
    if (_application.reopen) _application.reopen();
    return NO;
}

@end

namespace tarvello::platform {

int runApplication(Application application) {
    @autoreleasepool {
        NSApplication* app = NSApplication.sharedApplication;
        TarvelloAppDelegate* delegate =
            [[TarvelloAppDelegate alloc] initWithApplication:application];
        app.delegate = delegate;
        [app run];
    }
    return 0;
}

void activateApplication() {
    if (@available(macOS 14.0, *)) {
        [NSApp activate];
    } else {
        [NSApp activateIgnoringOtherApps:YES];
    }
}

}  // namespace tarvello::platform
