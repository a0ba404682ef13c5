// platform/workspace.h on the simulated desktop: running applications, notifications, and the
// URLs and files the program asks to open and reveal.

#include "platform/sim/workspace_control.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "platform/dispatch.h"
#include "platform/sim/journal.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

using platform::Pid;
using platform::RunningApplication;
using platform::WorkspaceNotification;

namespace {

constexpr double kLaunchDateStep = 1e-6;

// One observer's interest in one kind of notification. The WorkspaceObserver owns it; the list and
// the queued deliveries refer to it weakly.
struct Registration {
    WorkspaceNotification name;
    platform::WorkspaceHandler handler;
};

struct Workspace {
    std::vector<RunningApplication> applications;
    // Weak, so that destroying a WorkspaceObserver is all it takes to remove it.
    std::vector<std::weak_ptr<Registration>> observers;
    std::optional<double> lastLaunchDate;
};

Workspace& workspace() {
    return current<Workspace>();
}

bool hasPid(const RunningApplication& application, Pid pid) {
    return application.processIdentifier == pid;
}

// Returns a copy, so the result stays usable after the list changes. If several entries share the
// pid, the first one is given.
std::optional<RunningApplication> find(Pid pid) {
    const auto& applications = workspace().applications;
    const auto found = std::find_if(applications.begin(), applications.end(),
                                    [pid](const auto& app) { return hasPid(app, pid); });
    if (found == applications.end()) return std::nullopt;
    return *found;
}

std::optional<RunningApplication> removeAll(Pid pid) {
    // The copy must be taken before the erase, because the notification still has to describe the
    // application that left. Every entry with the pid goes, but only the first is returned.
    auto found = find(pid);
    std::erase_if(workspace().applications, [pid](const auto& app) { return hasPid(app, pid); });
    return found;
}

void postFor(WorkspaceNotification name, const std::optional<RunningApplication>& application) {
    // An unknown pid gives no application and so no notification: quitting or activating it is
    // silently ignored.
    if (application) postWorkspaceNotification(name, *application);
}

// The clock's time, a microsecond after the last launch when several come at one instant: two
// processes never start at the same moment.
double nextLaunchDate() {
    auto& last = workspace().lastLaunchDate;
    const double date = last && *last + kLaunchDateStep > now() ? *last + kLaunchDateStep : now();
    last = date;
    return date;
}

// A listed record without a launch date gets the one of its process: a repeated entry shares
// the first's, anything else starts now.
RunningApplication dated(RunningApplication application) {
    if (application.launchDate) return application;
    const auto listed = find(application.processIdentifier);
    application.launchDate = listed ? listed->launchDate : nextLaunchDate();
    return application;
}

bool sameProcess(const RunningApplication& a, const RunningApplication& b) {
    return a.processIdentifier == b.processIdentifier && a.launchDate == b.launchDate;
}

}  // namespace

void setRunningApplications(std::vector<RunningApplication> applications) {
    workspace().applications.clear();
    for (auto& application : applications) {
        workspace().applications.push_back(dated(std::move(application)));
    }
}

void listRunningApplication(const RunningApplication& application) {
    workspace().applications.push_back(dated(application));
}

RunningApplication launchApplication(const RunningApplication& application, double announcedAfter) {
    RunningApplication launched = application;
    if (!launched.launchDate) launched.launchDate = nextLaunchDate();
    workspace().applications.push_back(launched);
    if (announcedAfter <= 0) {
        postWorkspaceNotification(WorkspaceNotification::didLaunchApplication, launched);
        return launched;
    }
    // The launch is told once the application has finished launching, if it is still there.
    submitDesktop(now() + announcedAfter, [launched] {
        const auto& running = workspace().applications;
        if (std::any_of(running.begin(), running.end(),
                        [&](const auto& app) { return sameProcess(app, launched); })) {
            addToJournal(LaunchAnnounced{launched.processIdentifier});
            postWorkspaceNotification(WorkspaceNotification::didLaunchApplication, launched);
        }
    });
    return launched;
}

void quitApplication(Pid pid) {
    // The removal happens while the arguments are evaluated, before the post, so handlers see a
    // list without the application that ended.
    postFor(WorkspaceNotification::didTerminateApplication, removeAll(pid));
}

void activateRunningApplication(Pid pid) {
    postFor(WorkspaceNotification::didActivateApplication, find(pid));
}

void vanishApplication(Pid pid) {
    // The returned application is dropped on purpose: the list changes but no observer is told,
    // which sets this apart from quitApplication.
    removeAll(pid);
}

void postWorkspaceNotification(WorkspaceNotification name, const RunningApplication& application,
                               UserInfo userInfo) {
    // Only an entry that is a running application reaches the handler, as on the Mac.
    std::optional<RunningApplication> entry;
    if (userInfo == UserInfo::application) entry = application;
    // The observers are chosen now but called later, one main-queue task for each. One added after
    // this call does not get the notification, and handlers may add or remove observers without
    // disturbing this loop.
    for (const auto& weak : workspace().observers) {
        const auto observer = weak.lock();
        if (!observer || observer->name != name) continue;
        platform::mainQueueAsync([weak, entry] {
            // Locked again at delivery, so an observer destroyed after the post is not called.
            // `live` also keeps the handler alive while it runs, even if the handler destroys its
            // own observer.
            if (const auto live = weak.lock()) live->handler(entry);
        });
    }
}

std::size_t workspaceObserverCount() {
    // Entries of ended observers are cleared out here, since posting merely skips them. Without
    // this the count would include them.
    std::erase_if(workspace().observers, [](const auto& weak) { return weak.expired(); });
    return workspace().observers.size();
}

}  // namespace tarvello::sim

namespace tarvello::platform {

// Built in place and never copied, like the Mac's, whose end removes the live registration.
struct WorkspaceObserver::Impl {
    explicit Impl(std::shared_ptr<sim::Registration> taken) : registration(std::move(taken)) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The strong reference that keeps the registration alive; when it goes, the weak entries
    // expire and deliveries stop.
    std::shared_ptr<sim::Registration> registration;
};

std::vector<RunningApplication> runningApplications() {
    return sim::workspace().applications;
}

WorkspaceObserver::WorkspaceObserver(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The moves and the destructor are defined here because Impl is complete only in this file, and
// unique_ptr needs the complete type to delete it.
WorkspaceObserver::WorkspaceObserver(WorkspaceObserver&&) noexcept = default;
WorkspaceObserver& WorkspaceObserver::operator=(WorkspaceObserver&&) noexcept = default;
WorkspaceObserver::~WorkspaceObserver() = default;

WorkspaceObserver addWorkspaceObserver(WorkspaceNotification name, WorkspaceHandler handler) {
    auto registration =
        std::make_shared<sim::Registration>(sim::Registration{name, std::move(handler)});
    // The weak entry has to be made before the next line moves the pointer away; after the move it
    // would refer to nothing.
    sim::workspace().observers.push_back(registration);
    return WorkspaceObserver(std::make_unique<WorkspaceObserver::Impl>(std::move(registration)));
}

}  // namespace tarvello::platform

// Opening a URL and revealing files.
namespace tarvello {

namespace {

bool isSchemeCharacter(char c) {
    // isalnum and its kin are undefined for negative values, so a char is cast before it is
    // classified.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The characters a URL may hold as written, percent signs of escapes included.
bool isURLCharacter(char c) {
    constexpr std::string_view kMarks = "-._~:/?#[]@!$&'()*+,;=%";
    return std::isalnum(static_cast<unsigned char>(c)) || kMarks.find(c) != std::string_view::npos;
}

// As strict as URLWithString: a scheme, then only characters a URL may hold.
bool parsesAsURL(std::string_view text) {
    const std::size_t colon = text.find(':');
    // Text without a colon, such as a plain file path, has no scheme, and a leading colon means an
    // empty one; both are refused.
    if (colon == 0 || colon == std::string_view::npos) return false;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (char c : text.substr(0, colon)) {
        if (!isSchemeCharacter(c)) return false;
    }
    // "x-y:1" passes, "1x:y" has already failed on its first character, and "x:a b" fails here on
    // the space.
    for (char c : text) {
        if (!isURLCharacter(c)) return false;
    }
    return true;
}

}  // namespace

bool platform::openURL(const std::string& url) {
    // A refused URL leaves no journal entry, so openedURLs lists only those that parsed.
    if (!parsesAsURL(url)) return false;
    sim::addToJournal(sim::URLOpened{url});
    return true;
}

void platform::activateFileViewerSelectingURLs(const std::vector<std::string>& filePaths) {
    // One call makes one entry holding all its paths, so revealedFiles keeps files revealed
    // together in one group. The paths are not checked.
    sim::addToJournal(sim::FilesRevealed{filePaths});
}

std::vector<std::string> sim::openedURLs() {
    return journalFields(&URLOpened::url);
}

std::vector<std::vector<std::string>> sim::revealedFiles() {
    return journalFields(&FilesRevealed::paths);
}

}  // namespace tarvello
