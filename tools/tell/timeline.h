#pragma once

// The timeline: one line per thing worth seeing, in virtual time, for someone who has never
// seen the program. A fold over the journal: it tells the events as they happen and, after
// each task of the simulated desktop, what the program did: prompts, attaches, fixes,
// launches, settings, and the menu and the help window each time they change.

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/scenario_desktop.h"
#include "platform/sim/journal.h"
#include "read/scenario.h"
#include "tell/check_findings.h"
#include "tell/shown_state.h"

namespace tarvello::simtool {

// The observer's creation and its notification registrations: what an attach is made of.
bool isObserverRequest(const sim::Request& request);

class Timeline {
  public:
    // `bold` shows bold text in bold on a terminal; without it the text is plain.
    Timeline(std::ostream& out, const Scenario& scenario, const ScenarioDesktop& desktop,
             bool bold);

    // The desktop as the run begins.
    void intro(const std::string& title);
    // Takes each entry of the journal as it is written.
    void take(const sim::JournalEntry& entry);
    // Tells what the entries since the last milestone made of the desktop and the program;
    // a task's end does it, and the run after work done outside any task.
    void catchUp();
    // The run's end, and the values the scenario's elements hold then.
    void end();

    struct TimedRequest {
        double time;
        sim::Request request;
    };

  private:
    void event(const Event& event);
    void instanceStarted(const std::vector<std::string>& arguments);
    void instanceEnding();
    void line(const std::string& text);
    void line(double time, const std::string& text);
    void block(const std::string& title, const std::vector<std::string>& lines);
    void arrival(platform::Pid pid, bool alsoAsWindow, const std::string& what);
    void tell(const sim::JournalEntry& entry);
    void request(double time, const sim::Request& request);
    void printed(const std::string& text);
    void write(double time, const sim::Write& write);
    void attaches();
    void checksFound();
    void waited();
    std::optional<platform::Pid> heldBehind(platform::Pid pid, double since) const;
    void checksBegin(double time, platform::Pid pid);
    void neverChecked();
    void menu();
    void helpWindow();

    std::ostream& out_;
    const Scenario& scenario_;
    const ScenarioDesktop& desktop_;
    bool bold_;
    std::vector<sim::JournalEntry> untold_;  // since the last catch-up
    bool running_ = false;                   // an instance
    int instances_ = 0;
    ShownState shown_;
    std::string output_;  // standard output not yet ended by a line break
    struct Unanswered {
        int count = 0;
        double last = 0.0;
    };
    std::optional<double> taskEnd_;
    std::vector<TimedRequest> observerRequests_;
    std::map<platform::Pid, Unanswered> unanswered_;
    std::map<platform::Pid, std::string>
        failedWith_;  // the results of the last failed registration
    CheckFindings checks_;
    std::map<platform::Pid, double> waits_;  // the main thread's, since the last line about them
    // Since when each application's notified checks are due, until the first of them runs.
    std::map<platform::Pid, double> due_;
    struct QueueWait {
        platform::Pid pid = 0;
        double until = 0.0;
    };
    QueueWait queueWait_;  // the checks' queue's last, on that application
    std::vector<std::string> menu_;
    double icon_ = -1.0;
    std::vector<std::string> help_;
    bool helpVisible_ = false;
    bool helpOpened_ = false;  // by this instance
};

}  // namespace tarvello::simtool
