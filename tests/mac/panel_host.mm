// The end-to-end tests' panel host: given a deep folder, opens an NSSavePanel as a sheet on a
// document window and an NSOpenPanel as a window of its own, both in column view, and reports on
// standard output: "pid N" at once, then "save-sheet shown" and "open-panel shown".
// With --scroll-back, it scrolls the sheet's browser back to the left a fixed 0.1 s after the
// sheet is shown, as a panel that restores its scroll position late does, and says "save-sheet
// scrolled back after S s", then "save-sheet fixed after S s" once something has scrolled it
// right again (S: seconds since the sheet was shown), or why not. It sets no accessibility
// attribute on itself (AXManualAccessibility and the like), so a client finds its panels as it
// would in any other application.
// Usage: PanelHost FOLDER [--only save-sheet|open-panel] [--delay SECONDS] [--scroll-back]

#import <AppKit/AppKit.h>
#import <ApplicationServices/ApplicationServices.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

void say(NSString* line) {
    std::printf("%s\n", line.UTF8String);
    std::fflush(stdout);
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// An accessibility attribute of one of this process's own elements, owned by the caller.
CFTypeRef copyAttribute(AXUIElementRef element, CFStringRef name) {
    CFTypeRef value = nullptr;
    if (AXUIElementCopyAttributeValue(element, name, &value) != kAXErrorSuccess) return nullptr;
    return value;
}

bool hasRole(AXUIElementRef element, CFStringRef role) {
    if (!element) return false;
    CFTypeRef value = copyAttribute(element, kAXRoleAttribute);
    const bool matches = value && CFGetTypeID(value) == CFStringGetTypeID() && CFEqual(value, role);
    if (value) CFRelease(value);
    return matches;
}

// The element's children, retained; nullptr when it has none.
CFArrayRef copyChildren(AXUIElementRef element) {
    CFTypeRef children = copyAttribute(element, kAXChildrenAttribute);
    if (children && CFGetTypeID(children) == CFArrayGetTypeID()) return (CFArrayRef)children;
    if (children) CFRelease(children);
    return nullptr;
}

AXUIElementRef childAt(CFArrayRef children, CFIndex i) {
    auto child = (CFTypeRef)CFArrayGetValueAtIndex(children, i);
    return CFGetTypeID(child) == AXUIElementGetTypeID() ? (AXUIElementRef)child : nullptr;
}

// A browser's columns sit in a scroll area, whose horizontal bar is its attribute or a child;
// the bar, retained.
AXUIElementRef copyBarOfBrowser(AXUIElementRef browser) {
    CFArrayRef areas = copyChildren(browser);
    AXUIElementRef found = nullptr;
    for (CFIndex i = 0; areas && !found && i < CFArrayGetCount(areas); ++i) {
        AXUIElementRef area = childAt(areas, i);
        if (!area || !hasRole(area, kAXScrollAreaRole)) continue;
        CFTypeRef bar = copyAttribute(area, kAXHorizontalScrollBarAttribute);
        if (bar && CFGetTypeID(bar) == AXUIElementGetTypeID()) {
            found = (AXUIElementRef)bar;
            break;
        }
        if (bar) CFRelease(bar);
        CFArrayRef parts = copyChildren(area);
        for (CFIndex j = 0; parts && !found && j < CFArrayGetCount(parts); ++j) {
            AXUIElementRef part = childAt(parts, j);
            CFTypeRef orientation = part ? copyAttribute(part, kAXOrientationAttribute) : nullptr;
            if (hasRole(part, kAXScrollBarRole) && orientation &&
                CFEqual(orientation, kAXHorizontalOrientationValue))
                found = (AXUIElementRef)CFRetain(part);
            if (orientation) CFRelease(orientation);
        }
        if (parts) CFRelease(parts);
    }
    if (areas) CFRelease(areas);
    return found;
}

// The horizontal scroll bar of the first browser inside a sheet below the element, retained.
AXUIElementRef copySheetBrowserBar(AXUIElementRef element, bool inSheet, int depth) {
    if (depth > 30) return nullptr;
    inSheet = inSheet || hasRole(element, kAXSheetRole);
    if (inSheet && hasRole(element, kAXBrowserRole)) return copyBarOfBrowser(element);
    CFArrayRef children = copyChildren(element);
    AXUIElementRef found = nullptr;
    for (CFIndex i = 0; children && !found && i < CFArrayGetCount(children); ++i) {
        if (AXUIElementRef child = childAt(children, i))
            found = copySheetBrowserBar(child, inSheet, depth + 1);
    }
    if (children) CFRelease(children);
    return found;
}

std::optional<double> barValue(AXUIElementRef bar) {
    CFTypeRef value = copyAttribute(bar, kAXValueAttribute);
    std::optional<double> result;
    double number = 0;
    if (value && CFGetTypeID(value) == CFNumberGetTypeID() &&
        CFNumberGetValue((CFNumberRef)value, kCFNumberDoubleType, &number))
        result = number;
    if (value) CFRelease(value);
    return result;
}

// Runs off the main thread, which has to stay free to answer the requests made of it.
void scrollBackThenWatch(Clock::time_point shown) {
    AXUIElementRef app = AXUIElementCreateApplication(getpid());
    std::this_thread::sleep_until(shown + std::chrono::milliseconds(100));
    AXUIElementRef bar = nullptr;
    while (!bar && secondsSince(shown) < 1.0) {
        bar = copySheetBrowserBar(app, false, 0);
        if (!bar) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    CFRelease(app);
    if (!bar) {
        say(@"save-sheet not scrolled back: no browser in the sheet within 1 s");
        return;
    }
    say([NSString stringWithFormat:@"save-sheet browser found after %.3f s", secondsSince(shown)]);
    NSNumber* zero = @0.0;
    const AXError error =
        AXUIElementSetAttributeValue(bar, kAXValueAttribute, (__bridge CFNumberRef)zero);
    const double scrolledBack = secondsSince(shown);
    if (error != kAXErrorSuccess) {
        say([NSString stringWithFormat:@"save-sheet not scrolled back: error %d", error]);
    } else {
        say([NSString stringWithFormat:@"save-sheet scrolled back after %.3f s", scrolledBack]);
        while (barValue(bar).value_or(0.0) < 0.99 && secondsSince(shown) < scrolledBack + 5.0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        say(barValue(bar).value_or(0.0) >= 0.99
                ? [NSString stringWithFormat:@"save-sheet fixed after %.3f s", secondsSince(shown)]
                : @"save-sheet not fixed within 5 s of the scroll back");
    }
    CFRelease(bar);
}

// The panels' view mode is a global setting (1 = columns), read when a panel opens; the Save
// panel shows its browser only while expanded.
void preferColumnView() {
    NSDictionary<NSString*, id>* settings = @{
        @"NSNavPanelFileListModeForOpenMode2" : @1,
        @"NSNavPanelFileListModeForSaveMode2" : @1,
        @"NSNavPanelExpandedStateForSaveMode" : @YES,
        @"NSNavPanelExpandedStateForSaveMode2" : @YES,
    };
    // The global domain holds the user's own choice for every application, so it is changed
    // only on a CI runner (CI is set there), whose user is thrown away; elsewhere the host's own
    // domain, which it reads first, has to do.
    const bool throwawayUser = std::getenv("CI") != nullptr;
    for (NSString* key in settings) {
        if (throwawayUser) {
            CFPreferencesSetValue(
                (__bridge CFStringRef)key, (__bridge CFPropertyListRef)settings[key],
                kCFPreferencesAnyApplication, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
        }
        [NSUserDefaults.standardUserDefaults setObject:settings[key] forKey:key];
    }
    if (throwawayUser) {
        CFPreferencesSynchronize(kCFPreferencesAnyApplication, kCFPreferencesCurrentUser,
                                 kCFPreferencesAnyHost);
    }
}

// Calls `check` every hundredth of a second until it holds, then says `line` and runs `then`.
void sayWhen(BOOL (^check)(void), NSString* line, void (^then)(void) = nil) {
    [NSTimer scheduledTimerWithTimeInterval:0.01
                                    repeats:YES
                                      block:^(NSTimer* timer) {
                                        if (!check()) return;
                                        say(line);
                                        [timer invalidate];
                                        if (then) then();
                                      }];
}

}  // namespace

int main(int argc, char** argv) {
    @autoreleasepool {
        if (argc < 2) {
            std::fprintf(stderr, "usage: %s FOLDER [--only save-sheet|open-panel] [--delay S]\n",
                         argv[0]);
            return 2;
        }
        NSURL* folder = [NSURL fileURLWithPath:@(argv[1]) isDirectory:YES];
        std::string only;
        double delay = 0.5;
        bool scrollBack = false;
        for (int i = 2; i < argc; ++i) {
            const std::string option = argv[i];
            if (option == "--scroll-back") scrollBack = true;
            if (i + 1 == argc) break;
            if (option == "--only") only = argv[++i];
            if (option == "--delay") delay = std::atof(argv[++i]);
        }
        say([NSString stringWithFormat:@"pid %d", NSProcessInfo.processInfo.processIdentifier]);
        preferColumnView();

        NSApplication* app = NSApplication.sharedApplication;
        app.activationPolicy = NSApplicationActivationPolicyRegular;
        NSWindow* document = [[NSWindow alloc]
            initWithContentRect:NSMakeRect(100, 100, 900, 600)
                      styleMask:NSWindowStyleMaskTitled | NSWindowStyleMaskResizable
                        backing:NSBackingStoreBuffered
                          defer:NO];
        document.releasedWhenClosed = NO;
        document.title = @"Panel Host Document";
        [document makeKeyAndOrderFront:nil];
        NSSavePanel* save = [NSSavePanel savePanel];
        NSOpenPanel* open = [NSOpenPanel openPanel];

        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(delay * NSEC_PER_SEC)),
                       dispatch_get_main_queue(), ^{
                         [app activateIgnoringOtherApps:YES];
                         if (only != "open-panel") {
                             save.directoryURL = folder;
                             [save beginSheetModalForWindow:document
                                          completionHandler:^(NSModalResponse){
                                          }];
                             sayWhen(
                                 ^{
                                   return static_cast<BOOL>(document.attachedSheet != nil);
                                 },
                                 @"save-sheet shown",
                                 ^{
                                   if (!scrollBack) return;
                                   const Clock::time_point shown = Clock::now();
                                   dispatch_async(
                                       dispatch_get_global_queue(QOS_CLASS_USER_INITIATED, 0), ^{
                                         scrollBackThenWatch(shown);
                                       });
                                 });
                         }
                         if (only != "save-sheet") {
                             open.directoryURL = folder;
                             open.canChooseDirectories = YES;
                             [open beginWithCompletionHandler:^(NSModalResponse){
                             }];
                             sayWhen(
                                 ^{
                                   return open.visible;
                                 },
                                 @"open-panel shown");
                         }
                       });
        [app run];
    }
    return 0;
}
