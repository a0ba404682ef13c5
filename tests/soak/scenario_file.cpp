#include "scenario_file.h"

#include <cstdio>

namespace tarvello::soak {

ScenarioFile::ScenarioFile(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;
    partial_ = path_ + ".partial";
    out_.open(partial_, std::ios::trunc);
}

ScenarioFile::~ScenarioFile() {
    if (!out_.is_open()) return;
    out_.close();
    std::remove(partial_.c_str());
}

// The start's object stays open for the events; numbers are written to the last digit, so the
// replay's times are the soak's.
void ScenarioFile::add(const nlohmann::json& event) {
    if (!out_.is_open()) return;
    if (!started_) {
        std::string start = event.dump();
        start.pop_back();
        out_ << start << ",\"events\":[\n";
        started_ = true;
        return;
    }
    out_ << (events_ ? ",\n" : "") << event.dump();
    events_ = true;
}

void ScenarioFile::finish(double until, bool keep) {
    if (!out_.is_open()) return;
    out_ << "\n],\"until\":" << nlohmann::json(until).dump() << "}\n";
    out_.close();
    if (keep && out_.good() && std::rename(partial_.c_str(), path_.c_str()) == 0) return;
    std::remove(partial_.c_str());
}

}  // namespace tarvello::soak
