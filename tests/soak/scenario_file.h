#pragma once

// The soak's run as a scenario, written as the run goes to a file beside the one it names, and
// put in its place when the run ends with a violation: tarvello-sim replays it with its
// timeline, its report and --explain, as the seed replays the soak.

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace tarvello::soak {

class ScenarioFile {
  public:
    // "" writes nothing.
    explicit ScenarioFile(std::string path);
    ~ScenarioFile();
    ScenarioFile(const ScenarioFile&) = delete;
    ScenarioFile& operator=(const ScenarioFile&) = delete;

    // The scenario's start (a document without events) first, then each event in time order.
    void add(const nlohmann::json& event);
    // The run ends at `until`; the file is kept only when `keep` says so.
    void finish(double until, bool keep);

  private:
    std::string path_;
    std::string partial_;
    std::ofstream out_;
    bool started_ = false;
    bool events_ = false;
};

}  // namespace tarvello::soak
