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

#include "platform/sim/accessibility_control.h"
#include "scenario.h"
#include "scenario_desktop.h"

namespace tarvello::runner {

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
    // Sees each accessibility request as it is made; the log itself is not kept on a long run.
    void request(const sim::Request& request);

    struct TimedRequest {
        double time;
        sim::Request request;
    };
    void end(bool running);

  private:
    void line(const std::string& text);
    void line(double time, const std::string& text);
    void block(const std::string& title, const std::vector<std::string>& lines);
    void arrival(Pid pid, bool alsoAsWindow, const std::string& what);
    void attaches();
    void writes();
    void settings();
    void workspace();
    void menu();
    void helpWindow();
    void stdoutLines();

    std::ostream& out_;
    const Scenario& scenario_;
    const ScenarioDesktop& desktop_;
    bool bold_;
    std::size_t prompts_ = 0;
    std::size_t printed_ = 0;
    struct Unanswered {
        int count = 0;
        double last = 0.0;
    };
    std::optional<double> taskEnd_;
    std::vector<TimedRequest> observerRequests_;
    std::map<Pid, Unanswered> unanswered_;
    std::map<Pid, std::string> failedWith_;  // the results of the last failed registration
    std::size_t writes_ = 0;
    std::size_t launches_ = 0;
    std::size_t loginCalls_ = 0;
    std::size_t defaultsWrites_ = 0;
    std::size_t urls_ = 0;
    std::size_t reveals_ = 0;
    std::vector<std::string> menu_;
    double icon_ = -1.0;
    std::vector<std::string> help_;
    bool helpVisible_ = false;
    bool helpOpened_ = false;  // by this instance
};

}  // namespace tarvello::runner
