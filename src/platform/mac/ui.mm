#include "platform/ui.h"

#import <AppKit/AppKit.h>

#include <csignal>

#include "platform/mac/menu_renderer.h"
#include "platform/mac/ns_string.h"
#include "platform/mac/text_style.h"

using tarvello::platform::Application;
using tarvello::platform::MainMenu;
using tarvello::ui::Observation;
using tarvello::platform::StandardAction;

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
    // The button shows only an image; VoiceOver reads this instead.
    _statusItem.button.accessibilityLabel = tarvello::platform::titleOf(scene.accessibilityLabel);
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

// The state AppKit saves for restoration is encoded securely; without this answer macOS 14 warns
// at every start.
- (BOOL)applicationSupportsSecureRestorableState:(NSApplication*)app {
    (void)app;
    return YES;
}

@end

namespace tarvello::platform {

namespace {

// NSApplication holds its delegate weakly; these live as long as the process.
TarvelloAppDelegate* applicationDelegate = nil;
dispatch_source_t terminationSignal = nil;

// SIGTERM (a logout, `kill`, a test harness) quits through terminate: like the Quit item, so
// the application ends the same way whoever asks. The signal's default action is switched off
// first, or it would end the process before the source sees it.
void terminateOnSIGTERM() {
    std::signal(SIGTERM, SIG_IGN);
    terminationSignal =
        dispatch_source_create(DISPATCH_SOURCE_TYPE_SIGNAL, SIGTERM, 0, dispatch_get_main_queue());
    dispatch_source_set_event_handler(terminationSignal, ^{
      [NSApp terminate:nil];
    });
    dispatch_resume(terminationSignal);
}

SEL selectorOf(StandardAction action) {
    switch (action) {
        case StandardAction::terminate:
            return @selector(terminate:);
        case StandardAction::copy:
            return @selector(copy:);
        case StandardAction::selectAll:
            return @selector(selectAll:);
        case StandardAction::performClose:
            return @selector(performClose:);
        case StandardAction::performMiniaturize:
            return @selector(performMiniaturize:);
    }
    return nil;
}

// Items without a target go up the responder chain, and AppKit enables each one only while
// something in the chain answers it.
NSMenu* mainMenuOf(const std::vector<MainMenu>& menus) {
    NSMenu* bar = [[NSMenu alloc] init];
    for (const MainMenu& menu : menus) {
        NSString* title = titleOf(menu.title);
        NSMenu* submenu = [[NSMenu alloc] initWithTitle:title];
        for (const auto& item : menu.items) {
            [submenu addItemWithTitle:titleOf(item.title)
                               action:selectorOf(item.action)
                        keyEquivalent:toNSStringOrEmpty(item.commandKey)];
        }
        NSMenuItem* holder = [[NSMenuItem alloc] initWithTitle:title action:nil keyEquivalent:@""];
        holder.submenu = submenu;
        [bar addItem:holder];
    }
    return bar;
}

}  // namespace

int runApplication(Application application) {
    @autoreleasepool {
        NSApplication* app = NSApplication.sharedApplication;
        app.mainMenu = mainMenuOf(application.mainMenu);
        applicationDelegate = [[TarvelloAppDelegate alloc] initWithApplication:application];
        app.delegate = applicationDelegate;
        terminateOnSIGTERM();
        [app run];
    }
    return 0;
}

// The cooperative activate of macOS 14 is often refused after a click in the status-item menu or
// in an instance that open(1) started, and a menu-bar application cannot be brought forward
// with Command-Tab; the older call, deprecated but still honoured, always brings it forward.
void activateApplication() {
// The SDKs mark it "to be deprecated"; should one name a version no later than the oldest
// supported macOS, -Werror would reject the call.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
    [NSApp activateIgnoringOtherApps:YES];
#pragma clang diagnostic pop
}

}  // namespace tarvello::platform
