#pragma once

// The timeline: one line per thing worth seeing, in virtual time, for someone who has never
// seen the program. It tells the events as they happen and, after each task of the simulated
// desktop, what the program did: prompts, attaches, fixes, launches, settings, and the menu
// and the help window each time they change.

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "check_findings.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/journal.h"
#include "scenario.h"
#include "scenario_desktop.h"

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
    void event(const Event& event);
    void unperformed(const std::string& why);
    void instanceStarted(int number, const std::vector<std::string>& arguments);
    void instanceEnding(int number);
    // Tells what changed since the last call.
    void catchUp();
    // The same after a task of the desktop that ended at `end`.
    void afterTask(double end);
    void end(bool running);

    struct TimedRequest {
        double time;
        sim::Request request;
    };

  private:
    void line(const std::string& text);
    void line(double time, const std::string& text);
    void block(const std::string& title, const std::vector<std::string>& lines);
    void arrival(Pid pid, bool alsoAsWindow, const std::string& what);
    void tell(const sim::JournalEntry& entry);
    void request(double time, const sim::Request& request);
    void printed(const std::string& text);
    void write(const sim::Write& write);
    void attaches();
    void checksFound();
    void waited();
    void menu();
    void helpWindow();

    std::ostream& out_;
    const Scenario& scenario_;
    const ScenarioDesktop& desktop_;
    bool bold_;
    std::size_t cursor_ = 0;  // the next journal entry to tell
    std::string output_;      // standard output not yet ended by a line break
    struct Unanswered {
        int count = 0;
        double last = 0.0;
    };
    std::optional<double> taskEnd_;
    std::vector<TimedRequest> observerRequests_;
    std::map<Pid, Unanswered> unanswered_;
    std::map<Pid, std::string> failedWith_;  // the results of the last failed registration
    CheckFindings checks_;
    std::map<Pid, double> waits_;  // the main thread's, since the last line about them
    std::vector<std::string> menu_;
    double icon_ = -1.0;
    std::vector<std::string> help_;
    bool helpVisible_ = false;
    bool helpOpened_ = false;  // by this instance
};

}  // namespace tarvello::simtool
