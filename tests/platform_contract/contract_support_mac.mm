// The platform contract's driver for the Mac: the real main run loop, a helper application that
// the build makes, keys in the test bundle's own defaults domain, and AppKit's rendered views.

#include "contract_support.h"

#import <AppKit/AppKit.h>
#import <ApplicationServices/ApplicationServices.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/mac/menu_renderer.h"
#include "platform/mac/ns_string.h"

#ifndef TARVELLO_CONTRACT_HELPER
#error "TARVELLO_CONTRACT_HELPER must name the helper application bundle"
#endif

namespace tarvello::contract {

namespace {

using platform::toNSString;
using platform::toStdString;

// Launch Services and the window server answer within seconds even on a loaded runner.
constexpr double kLaunchTimeout = 30.0;

std::vector<std::string>& writtenKeys() {
    static std::vector<std::string> keys;
    return keys;
}
std::vector<pid_t>& startedHelpers() {
    static std::vector<pid_t> pids;
    return pids;
}

// A quit by SIGTERM, not by a quit Apple event, which may wait on a consent nobody gives.
void stopHelper(pid_t pid, bool force) {
    NSRunningApplication* app = [NSRunningApplication runningApplicationWithProcessIdentifier:pid];
    if (!app || app.terminated) return;
    if (force) {
        [app forceTerminate];
    } else {
        kill(pid, SIGTERM);
    }
    runMainUntil([app] { return static_cast<bool>(app.terminated); }, kLaunchTimeout);
}

// Opens the helper through Launch Services, as the Finder would; nil when it did not start.
NSRunningApplication* openHelper(bool activates) {
    NSURL* url = [NSURL fileURLWithPath:toNSString(TARVELLO_CONTRACT_HELPER)];
    NSWorkspaceOpenConfiguration* configuration = [NSWorkspaceOpenConfiguration configuration];
    configuration.activates = activates;
    // Shared with the completion handler, which runs on a queue of its own.
    struct Outcome {
        NSRunningApplication* application = nil;
        NSError* error = nil;
        bool finished = false;
    };
    auto outcome = std::make_shared<Outcome>();
    [NSWorkspace.sharedWorkspace
        openApplicationAtURL:url
               configuration:configuration
           completionHandler:^(NSRunningApplication* application, NSError* error) {
             dispatch_async(dispatch_get_main_queue(), ^{
               outcome->application = application;
               outcome->error = error;
               outcome->finished = true;
             });
           }];
    if (!runMainUntil([outcome] { return outcome->finished; }, kLaunchTimeout)) {
        ADD_FAILURE() << "Launch Services did not answer for " << TARVELLO_CONTRACT_HELPER;
        return nil;
    }
    if (!outcome->application) {
        ADD_FAILURE() << "the helper did not open: " << toStdString(outcome->error.description);
    }
    return outcome->application;
}

std::string keyText(NSMenuItem* item) {
    if (item.keyEquivalent.length == 0) return "";
    const NSEventModifierFlags flags = item.keyEquivalentModifierMask;
    std::string text;
    if (flags & NSEventModifierFlagControl) text += "⌃";
    if (flags & NSEventModifierFlagOption) text += "⌥";
    if (flags & NSEventModifierFlagShift) text += "⇧";
    if (flags & NSEventModifierFlagCommand) text += "⌘";
    return text + toStdString(item.keyEquivalent.uppercaseString);
}

// The widest word of the label's text in its font: no wrapping label should be narrower.
CGFloat widestWord(NSTextField* field) {
    CGFloat widest = 0;
    NSDictionary* attributes = field.font ? @{NSFontAttributeName : field.font} : @{};
    for (NSString* word in [field.stringValue
             componentsSeparatedByCharactersInSet:NSCharacterSet.whitespaceAndNewlineCharacterSet])
        widest = std::max(widest, [word sizeWithAttributes:attributes].width);
    return widest;
}

// A label is cut off when the text needs more room at the label's width than it has, or when
// it is squeezed narrower than a word of it.
bool clipped(NSTextField* field) {
    const NSSize room = field.frame.size;
    const NSSize needed = [field.cell cellSizeForBounds:NSMakeRect(0, 0, room.width, CGFLOAT_MAX)];
    if (needed.height > room.height + 0.5) return true;
    if (!field.cell.wraps) return needed.width > room.width + 0.5;
    return widestWord(field) > room.width + 0.5;
}

void collect(NSView* view, WindowContents& contents) {
    if (view.hiddenOrHasHiddenAncestor) return;
    if ([view isKindOfClass:[NSImageView class]] && view.accessibilityElement)
        ++contents.accessibleImages;
    if ([view isKindOfClass:[NSButton class]]) {
        contents.controls.push_back(toStdString(((NSButton*)view).title));
    } else if ([view isKindOfClass:[NSTextField class]]) {
        NSTextField* field = (NSTextField*)view;
        contents.texts.push_back(toStdString(field.stringValue));
        if (clipped(field)) contents.clippedTexts.push_back(toStdString(field.stringValue));
    }
    for (NSView* subview in view.subviews) collect(subview, contents);
}

// A control by the name VoiceOver reads: a button's title, or a disclosure triangle's label.
NSButton* findButton(NSView* view, NSString* title) {
    if (view.hiddenOrHasHiddenAncestor) return nil;
    if ([view isKindOfClass:[NSButton class]]) {
        NSButton* button = (NSButton*)view;
        if ([button.title isEqualToString:title] ||
            [button.accessibilityLabel isEqualToString:title])
            return button;
    }
    for (NSView* subview in view.subviews) {
        if (NSButton* found = findButton(subview, title)) return found;
    }
    return nil;
}

}  // namespace

void beginTest() {}

void endTest() {
    for (const std::string& key : writtenKeys())
        [NSUserDefaults.standardUserDefaults removeObjectForKey:toNSString(key)];
    writtenKeys().clear();
    for (pid_t pid : startedHelpers()) stopHelper(pid, true);
    startedHelpers().clear();
}

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool runMainUntil(const std::function<bool()>& done, double timeout) {
    const double deadline = now() + timeout;
    while (!done()) {
        if (now() >= deadline) return false;
        @autoreleasepool {
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
        }
    }
    return true;
}

void runMainFor(double seconds) {
    runMainUntil([] { return false; }, seconds);
}

void occupyFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A hosted runner shares its cores; a wake-up a quarter of a second late is no fault of ours.
double schedulingSlack() {
    return 0.25;
}

// What the Mac layer gives its repeating timers, so the system can coalesce wake-ups.
double timerTolerance() {
    return 0.1;
}

std::string flushedOutputOf(const std::function<void()>& write) {
    std::fflush(stdout);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "no pipe";
        return "";
    }
    const int saved = dup(STDOUT_FILENO);
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[1]);
    write();
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    std::string out;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0) out.append(buffer, count);
    // Whatever was not flushed must not leak into the test runner's output later.
    fpurge(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(pipeEnds[0]);
    return out;
}

std::string throwawayKey(const std::string& name) {
    std::string key = "contract." + std::to_string(getpid()) + "." + name;
    writtenKeys().push_back(key);
    return key;
}

void storeDefault(const std::string& key, const DefaultValue& value) {
    id object = std::visit(
        [](const auto& v) -> id {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) return @(v);
            if constexpr (std::is_same_v<T, long long>) return @(v);
            if constexpr (std::is_same_v<T, double>) return @(v);
            if constexpr (std::is_same_v<T, std::string>) return toNSString(v);
        },
        value);
    [NSUserDefaults.standardUserDefaults setObject:object forKey:toNSString(key)];
}

Helper launchHelper() {
    NSRunningApplication* app = openHelper(false);
    if (!app) return {};
    startedHelpers().push_back(app.processIdentifier);
    if (!runMainUntil([app] { return static_cast<bool>(app.finishedLaunching); }, kLaunchTimeout)) {
        ADD_FAILURE() << "the helper never finished launching";
        return {};
    }
    return {app.processIdentifier, toStdString(app.bundleURL.path), toStdString(app.localizedName)};
}

void activateHelper(const Helper& helper) {
    NSRunningApplication* app = openHelper(true);
    EXPECT_TRUE(app && app.processIdentifier == helper.pid) << "another helper came up";
}

void quitHelper(const Helper& helper) {
    stopHelper(helper.pid, false);
    NSRunningApplication* app =
        [NSRunningApplication runningApplicationWithProcessIdentifier:helper.pid];
    EXPECT_TRUE(!app || app.terminated) << "the helper did not quit";
}

// The system does not say whether it showed its prompt.
std::optional<int> permissionPromptsShown() {
    return std::nullopt;
}

bool requireAccessibilityPermission() {
    if (AXIsProcessTrusted()) return true;
    std::ostringstream why;
    why << "this process (" << toStdString(NSProcessInfo.processInfo.arguments.firstObject)
        << ", pid " << getpid() << ") does not hold the accessibility permission.\n";
    const char* diagnostics = std::getenv("TARVELLO_GRANT_DIAGNOSTICS");
    if (!diagnostics) {
        why << "TARVELLO_GRANT_DIAGNOSTICS names no grant log; the grant step did not run.";
    } else {
        std::ifstream log(diagnostics);
        why << "The grant step's log (" << diagnostics << "):\n" << log.rdbuf();
    }
    ADD_FAILURE() << why.str();
    return false;
}

std::vector<MenuRow> renderMenu(const ui::View& content) {
    NSMenu* menu = [[NSMenu alloc] init];
    // As the menu-bar host does: the rows say themselves whether they can be chosen.
    menu.autoenablesItems = NO;
    platform::fillMenu(menu, content);
    std::vector<MenuRow> rows;
    for (NSMenuItem* item in menu.itemArray) {
        if (item.separatorItem) {
            rows.push_back({"", true, false, false, ""});
            continue;
        }
        rows.push_back({toStdString(item.title), false, item.state == NSControlStateValueOn,
                        static_cast<bool>(item.enabled), keyText(item)});
    }
    return rows;
}

WindowContents inspectWindow(const std::string& title) {
    WindowContents contents;
    for (NSWindow* window in NSApp.windows) {
        if (![window.title isEqualToString:toNSString(title)]) continue;
        contents.found = true;
        [window.contentView layoutSubtreeIfNeeded];
        collect(window.contentView, contents);
    }
    return contents;
}

bool clickControl(const std::string& windowTitle, const std::string& control) {
    for (NSWindow* window in NSApp.windows) {
        if (![window.title isEqualToString:toNSString(windowTitle)]) continue;
        if (NSButton* button = findButton(window.contentView, toNSString(control))) {
            [button performClick:nil];
            return true;
        }
    }
    return false;
}

}  // namespace tarvello::contract
