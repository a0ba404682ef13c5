// End to end on a real Mac, with the accessibility permission: the dialog fix on a real Save
// sheet and Open panel, a sheet that scrolls back staying unfixed without Tarvello, the whole
// app, started through Launch Services on its own grant, fixing that sheet, and a clean quit.
// Without the permission each case ends at once with what the grant step logged.
// The cases print what the job's log needs to settle what is still unknown about the runners:
// whether the panels' tree is there before any client asks for it, whether another process may
// set the browser's scroll bar, which settings put the panels in column view, and whether an
// application started through Launch Services holds its own grant.

#import <AppKit/AppKit.h>
#import <ApplicationServices/ApplicationServices.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/accessibility.h"
#include "platform/mac/ns_string.h"
#include "watcher/fix_dialogs.h"

#if !defined(TARVELLO_APP_BUNDLE) || !defined(TARVELLO_PANEL_HOST_BUNDLE)
#error "TARVELLO_APP_BUNDLE and TARVELLO_PANEL_HOST_BUNDLE must name the bundles under test"
#endif

namespace tarvello::e2e {
namespace {

using platform::Element;
using platform::ElementList;
using platform::toNSString;
using platform::toStdString;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the run loop (task ends, application records) until done() holds or the time is up.
bool waitUntil(const std::function<bool()>& done, double timeout) {
    const auto start = Clock::now();
    while (!done()) {
        if (secondsSince(start) > timeout) return false;
        @autoreleasepool {
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
        }
    }
    return true;
}

// A program started with its standard output collected.
class Child {
  public:
    Child(const std::string& executable, const std::vector<std::string>& arguments)
        : task_([[NSTask alloc] init]), output_(std::make_shared<Output>()) {
        NSMutableArray<NSString*>* list = [NSMutableArray array];
        for (const std::string& argument : arguments) [list addObject:toNSString(argument)];
        task_.executableURL = [NSURL fileURLWithPath:toNSString(executable)];
        task_.arguments = list;
        NSPipe* pipe = [NSPipe pipe];
        task_.standardOutput = pipe;
        auto output = output_;
        pipe.fileHandleForReading.readabilityHandler = ^(NSFileHandle* handle) {
          NSData* data = handle.availableData;
          // At end of file the handler keeps being called with no data: stop it, or it spins.
          if (data.length == 0) {
              handle.readabilityHandler = nil;
              return;
          }
          std::lock_guard lock(output->mutex);
          output->text.append(static_cast<const char*>(data.bytes), data.length);
        };
        NSError* error = nil;
        started_ = [task_ launchAndReturnError:&error];
        EXPECT_TRUE(started_) << executable << ": " << toStdString(error.description);
    }
    ~Child() {
        if (started_ && task_.running) [task_ terminate];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return task_.processIdentifier; }
    bool running() const { return started_ && task_.running; }
    std::string output() const {
        std::lock_guard lock(output_->mutex);
        return output_->text;
    }
    bool waitForOutput(const std::string& text, double timeout) const {
        return waitUntil([&] { return output().find(text) != std::string::npos; }, timeout);
    }
    // Asks the application to quit with SIGTERM, as a logout does, and waits for its end. A
    // quit Apple event might need a consent that nobody is there to give.
    bool quit(double timeout) {
        if (!running() || kill(pid(), SIGTERM) != 0) return false;
        return waitUntil([&] { return !task_.running; }, timeout);
    }
    bool exitedCleanly() const {
        return !task_.running && task_.terminationReason == NSTaskTerminationReasonExit &&
               task_.terminationStatus == 0;
    }

  private:
    struct Output {
        std::mutex mutex;
        std::string text;
    };
    NSTask* task_;
    std::shared_ptr<Output> output_;
    bool started_ = false;
};

std::string executableOf(const char* bundlePath) {
    return toStdString([NSBundle bundleWithPath:toNSString(bundlePath)].executablePath);
}

// Deep enough that the column browser cannot show every column at once.
std::string makeDeepFolder() {
    std::string path =
        toStdString(NSTemporaryDirectory()) + "tarvello-e2e-" + std::to_string(getpid());
    for (int level = 1; level <= 14; ++level) path += "/folder-at-level-" + std::to_string(level);
    [NSFileManager.defaultManager createDirectoryAtPath:toNSString(path)
                            withIntermediateDirectories:YES
                                             attributes:nil
                                                  error:nil];
    return path;
}

std::string grantLog() {
    const char* log = std::getenv("TARVELLO_GRANT_DIAGNOSTICS");
    if (!log) return "TARVELLO_GRANT_DIAGNOSTICS names no grant log; the grant step did not run.";
    std::ifstream in(log);
    return std::string("The grant step's log (") + log + "):\n" +
           std::string(std::istreambuf_iterator<char>(in), {});
}

void requirePermission() {
    if (AXIsProcessTrusted()) return;
    FAIL() << "this test process lacks the accessibility permission.\n" << grantLog();
}

// A fatal failure in SetUp skips the case's body, so a missing permission costs no timeouts.
class WithPermission : public ::testing::Test {
  protected:
    void SetUp() override { requirePermission(); }
};
using FixDialogs = WithPermission;
using TheApp = WithPermission;

// The grant step's probe: passes only once this process holds the permission.
TEST(Permission, IsHeldByThisProcess) {
    EXPECT_TRUE(AXIsProcessTrusted());
}

// The panels may build their accessibility tree only for a client that says it is one.
void exposeTree(pid_t pid) {
    AXUIElementRef app = AXUIElementCreateApplication(pid);
    AXUIElementSetAttributeValue(app, CFSTR("AXManualAccessibility"), kCFBooleanTrue);
    AXUIElementSetAttributeValue(app, CFSTR("AXEnhancedUserInterface"), kCFBooleanTrue);
    CFRelease(app);
}

std::string text(const Element& element, const char* attribute) {
    const platform::Value value = platform::copyAttributeValue(element, attribute);
    return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "";
}

std::optional<double> number(const Element& element) {
    const platform::Value value = platform::copyAttributeValue(element, "AXValue");
    if (!std::holds_alternative<double>(value)) return std::nullopt;
    return std::get<double>(value);
}

// A column browser of a panel, its horizontal scroll bar, and whether it sits in a sheet.
struct Browser {
    Element element;
    std::string identifier;
    Element scrollBar;
    bool inSheet = false;
};

ElementList childrenOf(const Element& element) {
    const platform::Value children = platform::copyAttributeValue(element, "AXChildren");
    return std::holds_alternative<ElementList>(children) ? std::get<ElementList>(children)
                                                         : ElementList();
}

// The browser's columns sit in a scroll area, whose horizontal bar is its attribute or a child.
Element scrollBarOf(const Element& browser) {
    for (const Element& area : childrenOf(browser)) {
        if (text(area, "AXRole") != "AXScrollArea") continue;
        const platform::Value bar = platform::copyAttributeValue(area, "AXHorizontalScrollBar");
        if (std::holds_alternative<Element>(bar)) return std::get<Element>(bar);
        for (const Element& child : childrenOf(area)) {
            if (text(child, "AXRole") == "AXScrollBar" &&
                text(child, "AXOrientation") == "AXHorizontalOrientation")
                return child;
        }
    }
    return {};
}

// Every browser below the element, searched independently of the code under test.
void findBrowsers(const Element& element, bool inSheet, int depth, std::vector<Browser>& found) {
    if (depth > 30) return;
    const std::string role = text(element, "AXRole");
    inSheet = inSheet || role == "AXSheet";
    if (role == "AXBrowser") {
        // A sheet may be listed among the windows as well as inside its window.
        for (const Browser& known : found) {
            if (platform::sameElement(known.element, element)) return;
        }
        found.push_back({element, text(element, "AXIdentifier"), scrollBarOf(element), inSheet});
        return;
    }
    for (const Element& child : childrenOf(element)) findBrowsers(child, inSheet, depth + 1, found);
}

std::vector<Browser> browsersOf(pid_t pid) {
    std::vector<Browser> found;
    const Element app = platform::createApplication(pid);
    const platform::Value windows = platform::copyAttributeValue(app, "AXWindows");
    if (!std::holds_alternative<ElementList>(windows)) return found;
    for (const Element& window : std::get<ElementList>(windows))
        findBrowsers(window, false, 0, found);
    return found;
}

std::vector<Browser> waitForBrowsers(pid_t pid, std::size_t count, double timeout) {
    std::vector<Browser> found;
    waitUntil(
        [&] {
            found = browsersOf(pid);
            return found.size() >= count;
        },
        timeout);
    return found;
}

std::string viewModeSettings() {
    std::string out;
    for (NSString* key in @[
             @"NSNavPanelFileListModeForOpenMode2", @"NSNavPanelFileListModeForSaveMode2",
             @"NSNavPanelExpandedStateForSaveMode", @"NSNavPanelExpandedStateForSaveMode2"
         ]) {
        id value = CFBridgingRelease(
            CFPreferencesCopyValue((__bridge CFStringRef)key, kCFPreferencesAnyApplication,
                                   kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
        out +=
            toStdString(key) + " = " + (value ? toStdString([value description]) : "unset") + "; ";
    }
    return out;
}

// The shipped tarvello-capture writes the host's tree, without its text, where the job collects
// one file per macOS version and panel set.
void saveTree(pid_t pid, const std::string& name) {
    const char* folder = std::getenv("TARVELLO_TREE_DIR");
    if (!folder) return;
    const std::string tool = toStdString([[NSBundle bundleWithPath:@TARVELLO_APP_BUNDLE]
                                              .executablePath stringByDeletingLastPathComponent]) +
                             "/tarvello-capture";
    const std::string path = std::string(folder) + "/" + name;
    Child capture(tool, {std::to_string(pid), "--out", path + ".json"});
    EXPECT_TRUE(waitUntil([&] { return !capture.running(); }, 120.0)) << "tarvello-capture hangs";
    EXPECT_TRUE(capture.exitedCleanly()) << "tarvello-capture failed: " << capture.output();
    std::ofstream(path + ".macos-version")
        << toStdString(NSProcessInfo.processInfo.operatingSystemVersionString) << "\n";
}

constexpr double kStartTimeout = 30.0;

// Whether another process may set the value, as the application reports it.
bool settable(const Element& element, CFStringRef attribute) {
    Boolean answer = false;
    const AXError error = AXUIElementIsAttributeSettable(
        reinterpret_cast<AXUIElementRef>(element.get()), attribute, &answer);
    return error == kAXErrorSuccess && answer;
}

// The dialog fix as the test process calls it. The panels' tree may be built only for a client
// that says it is one, so the browsers are counted before any attribute says so, and the test
// then says so itself: this case is about the fix, the app's case about what Tarvello finds.
TEST_F(FixDialogs, ScrollsASaveSheetAndAnOpenPanelRightThenFindsNothingToDo) {
    Child host(executableOf(TARVELLO_PANEL_HOST_BUNDLE), {makeDeepFolder()});
    ASSERT_TRUE(host.waitForOutput("save-sheet shown", kStartTimeout)) << host.output();
    ASSERT_TRUE(host.waitForOutput("open-panel shown", kStartTimeout)) << host.output();
    const auto asked = Clock::now();
    const std::size_t unasked = waitForBrowsers(host.pid(), 2, 5.0).size();
    std::printf("browsers before any accessibility attribute was set: %zu (after %.1f s)\n",
                unasked, secondsSince(asked));
    RecordProperty("browsers_before_attributes", std::to_string(unasked));
    exposeTree(host.pid());
    std::vector<Browser> browsers = waitForBrowsers(host.pid(), 2, 20.0);
    saveTree(host.pid(), "save-sheet-and-open-panel");
    std::printf("view settings: %s\n", viewModeSettings().c_str());
    ASSERT_EQ(browsers.size(), 2u) << "browsers found in the host's panels";
    EXPECT_NE(browsers[0].inSheet, browsers[1].inSheet) << "one sheet and one window expected";

    for (const Browser& browser : browsers) {
        const char* where = browser.inSheet ? "sheet" : "window";
        EXPECT_EQ(browser.identifier, "ColumnView")
            << "the panel is not in column view; " << viewModeSettings();
        ASSERT_TRUE(browser.scrollBar) << "a browser without a horizontal scroll bar";
        std::printf("%s: browser %s, scroll bar value %s settable\n", where,
                    browser.identifier.c_str(),
                    settable(browser.scrollBar, kAXValueAttribute) ? "reported" : "not reported");
        ASSERT_EQ(platform::setAttributeValue(browser.scrollBar, "AXValue", 0.0),
                  platform::kAXErrorSuccess);
        EXPECT_TRUE(
            waitUntil([&] { return number(browser.scrollBar).value_or(1.0) <= 0.01; }, 2.0));
    }
    EXPECT_TRUE(fixDialogs(host.pid()));
    for (const Browser& browser : browsers) {
        const std::optional<double> value = number(browser.scrollBar);
        ASSERT_TRUE(value);
        EXPECT_GE(*value, 0.99) << (browser.inSheet ? "sheet" : "window");
    }
    EXPECT_FALSE(fixDialogs(host.pid())) << "a second call found something to scroll";
}

NSString* tarvelloIdentifier() {
    return [NSBundle bundleWithPath:@TARVELLO_APP_BUNDLE].bundleIdentifier;
}

// Tarvello's own records in its own defaults domain: the help window is not to open, and the
// fixer is on as at a first start.
void prepareSettings() {
    NSString* identifier = tarvelloIdentifier();
    ASSERT_TRUE(identifier);
    CFPreferencesSetAppValue(CFSTR("helpShown"), kCFBooleanTrue, (__bridge CFStringRef)identifier);
    CFPreferencesSetAppValue(CFSTR("enabled"), nullptr, (__bridge CFStringRef)identifier);
    CFPreferencesAppSynchronize((__bridge CFStringRef)identifier);
}

// The pids of the Tarvello instances running now.
std::vector<pid_t> runningTarvellos() {
    std::vector<pid_t> pids;
    for (NSRunningApplication* app in
         [NSRunningApplication runningApplicationsWithBundleIdentifier:tarvelloIdentifier()]) {
        if (!app.terminated) pids.push_back(app.processIdentifier);
    }
    return pids;
}

bool ended(pid_t pid) {
    return kill(pid, 0) == -1 && errno == ESRCH;
}

// Crash reports of Tarvello written since the given time.
std::vector<std::string> crashReportsSince(NSDate* start) {
    std::vector<std::string> reports;
    for (NSString* folder in @[
             [NSHomeDirectory() stringByAppendingPathComponent:@"Library/Logs/DiagnosticReports"],
             @"/Library/Logs/DiagnosticReports"
         ]) {
        for (NSString* name in [NSFileManager.defaultManager contentsOfDirectoryAtPath:folder
                                                                                 error:nil]) {
            if (![name hasPrefix:@"Tarvello"]) continue;
            NSString* path = [folder stringByAppendingPathComponent:name];
            NSDate* modified = [NSFileManager.defaultManager attributesOfItemAtPath:path error:nil]
                                   .fileModificationDate;
            if ([modified compare:start] != NSOrderedAscending)
                reports.push_back(toStdString(path));
        }
    }
    return reports;
}

void expectNoCrashReportSince(NSDate* started) {
    // The system writes a report a moment after a crash.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::vector<std::string> reports = crashReportsSince(started);
    EXPECT_TRUE(reports.empty()) << "crash report: " << reports.front();
}

void quitCleanly(Child& tarvello, NSDate* started) {
    ASSERT_TRUE(tarvello.running()) << "Tarvello ended by itself:\n" << tarvello.output();
    ASSERT_TRUE(tarvello.quit(15.0)) << "Tarvello did not quit";
    EXPECT_TRUE(tarvello.exitedCleanly());
    expectNoCrashReportSince(started);
}

// Tarvello opened through Launch Services, as the Finder or a login item opens it: then it is
// its own responsible process, judged on its own grant, not on that of whoever started the
// test. It is no child of this process, so its standard output goes to a file, and its exit
// status is not known here.
class OpenedTarvello {
  public:
    explicit OpenedTarvello(const std::vector<std::string>& arguments)
        : log_(toStdString(NSTemporaryDirectory()) + "tarvello-e2e-opened-" +
               std::to_string(getpid())) {
        removeLogs();
        // Two files: two descriptors on one file would write over each other.
        std::vector<std::string> command = {"-g", "--stdout", log_ + ".out", "--stderr",
                                            log_ + ".err"};
        command.insert(command.end(), {TARVELLO_APP_BUNDLE, "--args"});
        command.insert(command.end(), arguments.begin(), arguments.end());
        Child open("/usr/bin/open", command);
        EXPECT_TRUE(waitUntil([&] { return !open.running(); }, 30.0)) << "open(1) hangs";
        EXPECT_TRUE(open.exitedCleanly()) << "open(1) failed: " << open.output();
        waitUntil(
            [&] {
                const std::vector<pid_t> pids = runningTarvellos();
                if (pids.size() == 1) pid_ = pids.front();
                return pid_ != 0;
            },
            10.0);
        EXPECT_NE(pid_, 0) << "Launch Services started no Tarvello";
    }
    ~OpenedTarvello() {
        if (pid_ != 0 && !ended(pid_)) kill(pid_, SIGKILL);
        removeLogs();
    }
    OpenedTarvello(const OpenedTarvello&) = delete;
    OpenedTarvello& operator=(const OpenedTarvello&) = delete;

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ != 0 && !ended(pid_); }
    std::string output() const { return read(log_ + ".out") + read(log_ + ".err"); }
    bool quit(double timeout) {
        if (!running() || kill(pid_, SIGTERM) != 0) return false;
        return waitUntil([&] { return ended(pid_); }, timeout);
    }

  private:
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void removeLogs() const {
        std::remove((log_ + ".out").c_str());
        std::remove((log_ + ".err").c_str());
    }

    std::string log_;
    pid_t pid_ = 0;
};

// The seconds in the host's line that starts with `prefix`, once it says one.
std::optional<double> secondsAfter(const Child& host, const std::string& prefix, double timeout) {
    std::optional<double> seconds;
    waitUntil(
        [&] {
            const std::string output = host.output();
            const std::size_t at = output.find(prefix);
            if (at != std::string::npos) seconds = std::atof(output.c_str() + at + prefix.size());
            return seconds.has_value();
        },
        timeout);
    return seconds;
}

// The host that scrolls its sheet back 0.1 s after showing it, between Tarvello's checks, and
// times a fix from the sheet's appearance. The sheet opens after `delay` seconds.
std::vector<std::string> scrollBackHost(const char* delay) {
    return {makeDeepFolder(), "--only", "save-sheet", "--delay", delay, "--scroll-back"};
}

// Tarvello's last check of a sheet is 1.3 s after it appears.
constexpr double kLatestScrollBack = 1.2;

// What VoiceOver reads for the menu-bar icon: the status item in the app's extras menu bar.
std::string statusItemDescription(pid_t pid) {
    const Element app = platform::createApplication(pid);
    const platform::Value bar = platform::copyAttributeValue(app, "AXExtrasMenuBar");
    if (!std::holds_alternative<Element>(bar)) return "(no extras menu bar)";
    const ElementList items = childrenOf(std::get<Element>(bar));
    return items.empty() ? "(no status item)" : text(items.front(), "AXDescription");
}

// The icon's label, once the status item is up.
std::string waitForStatusItem(pid_t pid) {
    std::string label;
    waitUntil(
        [&] {
            label = statusItemDescription(pid);
            return !label.empty() && label.front() != '(';
        },
        10.0);
    return label;
}

using Control = WithPermission;

// Without this, a sheet that the panel or the host itself scrolls right again would pass the
// app's case below with Tarvello doing nothing.
TEST_F(Control, ASheetThatScrollsBackStaysUnfixedWithoutTarvello) {
    ASSERT_TRUE(runningTarvellos().empty()) << "a Tarvello is running";
    Child host(executableOf(TARVELLO_PANEL_HOST_BUNDLE), scrollBackHost("1"));
    ASSERT_TRUE(host.waitForOutput("save-sheet shown", kStartTimeout)) << host.output();
    ASSERT_TRUE(secondsAfter(host, "save-sheet scrolled back after ", 5.0)) << host.output();
    EXPECT_TRUE(host.waitForOutput("save-sheet not fixed within 5 s of the scroll back", 10.0))
        << host.output();
    EXPECT_EQ(host.output().find("save-sheet fixed after"), std::string::npos) << host.output();
}

// Nothing here tells the host's panels to build their tree: what Tarvello finds, it finds as in
// any application.
TEST_F(TheApp, OpenedOnItsOwnGrantFixesASaveSheetThatScrollsBackAndReportsTheAttach) {
    prepareSettings();
    ASSERT_TRUE(runningTarvellos().empty()) << "a Tarvello is running already";
    NSDate* started = [NSDate date];
    OpenedTarvello tarvello({"--debug"});
    ASSERT_NE(tarvello.pid(), 0);
    const std::string label = waitForStatusItem(tarvello.pid());
    std::printf("opened through Launch Services, the icon says \"%s\"\n", label.c_str());
    ASSERT_EQ(label, "Tarvello")
        << "Tarvello opened through Launch Services does not hold its own grant, or is off.\n"
        << "Its output:\n"
        << tarvello.output() << grantLog();

    // The sheet opens only after the watcher's 3 s resync has seen the host in any case.
    Child host(executableOf(TARVELLO_PANEL_HOST_BUNDLE), scrollBackHost("5"));
    ASSERT_TRUE(host.waitForOutput("save-sheet shown", kStartTimeout)) << host.output();
    const std::optional<double> scrolledBack =
        secondsAfter(host, "save-sheet scrolled back after ", 5.0);
    ASSERT_TRUE(scrolledBack) << host.output();
    if (*scrolledBack > kLatestScrollBack)
        GTEST_SKIP() << "the host scrolled back only " << *scrolledBack
                     << " s after the sheet appeared, too late for Tarvello's checks";
    const std::optional<double> fixed = secondsAfter(host, "save-sheet fixed after ", 7.0);
    EXPECT_TRUE(fixed) << "not fixed after the scroll back at " << *scrolledBack << " s\n"
                       << host.output();
    if (fixed) {
        std::printf("the fix's write came %.3f s after the sheet appeared\n", *fixed);
        RecordProperty("fixed_after_seconds", std::to_string(*fixed));
    }
    const std::string attach = "attach Panel Host (" + std::to_string(host.pid()) + "): true";
    EXPECT_TRUE(waitUntil([&] { return tarvello.output().find(attach) != std::string::npos; }, 2.0))
        << tarvello.output();
    ASSERT_TRUE(tarvello.running()) << "Tarvello ended by itself:\n" << tarvello.output();
    ASSERT_TRUE(tarvello.quit(15.0)) << "Tarvello did not quit on SIGTERM";
    expectNoCrashReportSince(started);
}

// Started from this process, Tarvello shares its grant, so it is working, and its exit status
// is known.
TEST_F(TheApp, NamesItsIconToVoiceOverAndQuitsWithoutACrashReport) {
    prepareSettings();
    NSDate* started = [NSDate date];
    Child tarvello(executableOf(TARVELLO_APP_BUNDLE), {});
    EXPECT_EQ(waitForStatusItem(tarvello.pid()), "Tarvello");
    quitCleanly(tarvello, started);
}

}  // namespace
}  // namespace tarvello::e2e
