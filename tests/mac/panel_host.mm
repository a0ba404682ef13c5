// The end-to-end tests' panel host: given a deep folder, opens an NSSavePanel as a sheet on a
// document window and an NSOpenPanel as a window of its own, both in column view, and reports on
// standard output: "pid N" at once, then "save-sheet shown" and "open-panel shown".
// Usage: PanelHost FOLDER [--only save-sheet|open-panel] [--delay SECONDS]

#import <AppKit/AppKit.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void say(NSString* line) {
    std::printf("%s\n", line.UTF8String);
    std::fflush(stdout);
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

// Calls `check` every tenth of a second until it holds, then says `line`.
void sayWhen(BOOL (^check)(void), NSString* line) {
    [NSTimer scheduledTimerWithTimeInterval:0.1
                                    repeats:YES
                                      block:^(NSTimer* timer) {
                                        if (!check()) return;
                                        say(line);
                                        [timer invalidate];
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
        for (int i = 2; i + 1 < argc; i += 2) {
            if (std::string(argv[i]) == "--only") only = argv[i + 1];
            if (std::string(argv[i]) == "--delay") delay = std::atof(argv[i + 1]);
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
                                 @"save-sheet shown");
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
