#pragma once

// The timeline: one line per thing worth seeing, in virtual time, for someone who has never
// seen the program. It tells the events as they happen and, after each task of the simulated
// desktop, what the program did: prompts, attaches, fixes, launches, settings, and the menu
// and the help window each time they change.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "desktop.h"
#include "platform/sim/accessibility_sim.h"
#include "scenario.h"

namespace tarvello::runner {

class Timeline {
  public:
    Timeline(std::ostream& out, const Scenario& scenario, const Desktop& desktop);

    // The desktop as the run begins.
    void intro(const std::string& title);
    void event(const Event& event);
    void unperformed(const std::string& why);
    void instanceStarted(int number, const std::vector<std::string>& arguments);
    void instanceEnding(int number);
    // Tells what changed since the last call.
    void catchUp();
    // Sees each accessibility request as it is made; the log itself is not kept on a long run.
    void request(const sim::Request& request);
    void end(bool running);

  private:
    void line(const std::string& text);
    void line(double time, const std::string& text);
    void block(const std::string& title, const std::vector<std::string>& lines);
    void attaches();
    void writes();
    void settings();
    void workspace();
    void menu();
    void helpWindow();
    void stdoutLines();

    std::ostream& out_;
    const Scenario& scenario_;
    const Desktop& desktop_;
    std::size_t prompts_ = 0;
    std::size_t printed_ = 0;
    std::vector<sim::Request> observerRequests_;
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
};

}  // namespace tarvello::runner
