#pragma once

// The soak's own record of the simulated desktop, and the changes it makes there: applications
// that launch (some slow, busy after each dialog, or refusing registrations at first; some on
// the pid of one that vanished) and quit, go unresponsive, accept or refuse notifications, open
// and close windows, panels and sheets in column and list view (now and then unannounced, or
// with their browser coming later). Each change is a scenario event, applied through the
// scenario desktop that tarvello-sim runs, so the soak's run can be written out as a scenario
// and replayed. The checks judge the program against this record, never against the program's
// own state.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/scenario_desktop.h"
#include "platform/sim/accessibility_control.h"
#include "platform/workspace.h"
#include "random.h"

namespace tarvello::soak {

enum class Registration { accepts, refuses, flaky, windowOnly };

struct Dialog {
    sim::NodePtr node;      // the panel or sheet
    sim::NodePtr bar;       // the scroll bar a fix writes; null in list view or until it comes
    sim::NodePtr document;  // the window a sheet sits on; null for a panel
    // Content still to come: the browser, and the element it will be appended to.
    nlohmann::json lateBrowser;
    std::string lateInto;
    std::string lateBar;
};

struct SoakApp {
    platform::RunningApplication record;
    bool bundleIsApp = false;  // the bundle path has the extension "app"
    Registration registration = Registration::accepts;
    bool everRegisters = true;    // some registration since launch could take
    bool alwaysRegisters = true;  // every registration since launch takes at once
    bool observerFails = false;
    bool unresponsive = false;
    bool activated = false;  // brought to the front since launch
    // The pid was a vanished application's: a failure count of that one may linger.
    bool reusedPid = false;
    double launchedAt = 0.0;
    std::vector<sim::NodePtr> documents;
    std::vector<Dialog> dialogs;
};

class Desktop {
  public:
    // `record` gets each event as it is applied, the scenario's start first.
    using Record = std::function<void(const nlohmann::json& event)>;
    Desktop(Random& random, Record record);

    // The desktop at the start: `count` applications running, and the permission; the
    // scenario's start, as its document (without events).
    nlohmann::json begin(int count, bool permission);

    const std::map<platform::Pid, SoakApp>& running() const { return running_; }
    struct Quit {
        double at;
        bool notified;  // with a termination notification
    };
    std::optional<Quit> quitOf(platform::Pid pid) const;

    // Each change picks its application and returns false when none fits.
    bool launch();
    bool quit(bool withNotification);
    bool activate();
    bool toggleUnresponsive();
    bool changeRegistration();
    bool openDocument();
    bool openPanel(bool columnView);
    bool openSheet(bool columnView);
    bool closeWindow();
    bool scrollBack();
    // The browser of a dialog that opened without one arrives, unannounced.
    bool lateContent();
    // Changes the system's login item service makes to its answers.
    bool loginItemService(bool failRegister, bool failUnregister);

    // Applies the event (a change of the desktop or the user's action) as tarvello-sim does: a
    // task of the desktop, due now, on the main queue, so it waits while the program holds the
    // main thread; runs the simulated desktop until it has run, and records it. For a user's
    // action, "" when done, else why nothing happened; `when`, asked as the task runs, can
    // leave the event out. Nothing left out is recorded.
    std::string apply(const std::string& action, const nlohmann::json& value,
                      const std::function<bool()>& when = nullptr);

  private:
    SoakApp* pickApp(bool (*fits)(const SoakApp&));
    platform::Pid nextLaunchPid(bool& reused);
    // A new application as a scenario writes it, and the soak's record of it.
    nlohmann::json newApp(SoakApp& app);
    // The window's number in its application, as scenario events name it.
    int windowNumber(platform::Pid pid, const sim::NodePtr& window) const;
    void pace(SoakApp& app, nlohmann::json& written);
    // The notifications a new window or sheet brings: now and then none.
    sim::Notifications announcement(std::vector<std::string> usual);
    Dialog withLateContent(nlohmann::json& dialog, const std::string& suffix,
                           const std::string& bar);
    // The notifications' results as a scenario writes them.
    nlohmann::json registrationResults(Registration registration);
    static void noteRegistration(SoakApp& app, Registration registration);
    std::string nextSuffix();

    Random& random_;
    Record record_;
    simtool::ScenarioDesktop scenario_;
    std::map<platform::Pid, SoakApp> running_;
    std::map<platform::Pid, Quit> quit_;
    platform::Pid nextPid_ = 500;
    int serial_ = 0;
};

}  // namespace tarvello::soak
