#pragma once

// The soak's own record of the simulated desktop, and the changes it makes there: applications
// that launch (some slow, busy after each dialog, or refusing registrations at first; some on
// the pid of one that vanished) and quit, go unresponsive, accept or refuse notifications, open
// and close windows, panels and sheets in column and list view (now and then unannounced, or
// with their browser coming later). The checks judge the program against this record, never
// against the program's own state.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/accessibility_control.h"
#include "platform/sim/applications_control.h"
#include "platform/workspace.h"
#include "random.h"

namespace tarvello::soak {

using platform::Pid;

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
    explicit Desktop(Random& random);

    // Puts the program's own entry and one record without a usable pid among the running
    // applications, as the system lists them.
    void begin();

    const std::map<Pid, SoakApp>& running() const { return running_; }
    struct Quit {
        double at;
        bool notified;  // with a termination notification
    };
    std::optional<Quit> quitOf(Pid pid) const;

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

  private:
    SoakApp* pickApp(bool (*fits)(const SoakApp&));
    Pid nextLaunchPid(bool& reused);
    sim::Pace pace(SoakApp& app);
    // The notifications a new window or sheet brings: now and then none.
    sim::Notifications announcement(std::vector<std::string> usual);
    Dialog withLateContent(nlohmann::json& dialog, const std::string& suffix,
                           const std::string& bar);
    using Results = std::map<std::string, sim::NotificationResults>;
    Results registrationResults(Registration registration);
    static void noteRegistration(SoakApp& app, Registration registration);
    std::string nextSuffix();

    Random& random_;
    std::map<Pid, SoakApp> running_;
    std::map<Pid, Quit> quit_;
    Pid nextPid_ = 500;
    int serial_ = 0;
};

}  // namespace tarvello::soak
