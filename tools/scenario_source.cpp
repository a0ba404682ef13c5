#include "scenario_source.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <set>
#include <vector>

#include "platform/sim/json_path.h"

namespace tarvello::runner {

namespace {

using nlohmann::json;

std::string tooLarge(const std::string& name) {
    return name + ": larger than the limit of " + std::to_string(kMaxScenarioBytes >> 20) + " MiB";
}

// Reads at most one byte more than the limit, so an endless stream ends.
Source readLimited(std::istream& in, const std::string& name) {
    std::string text(kMaxScenarioBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxScenarioBytes) return {name, "", tooLarge(name)};
    if (in.bad()) return {name, "", name + ": cannot be read"};
    return {name, std::move(text), ""};
}

// Where the parser stands, kept as it goes, so a fault can name its JSON path.
class PathTracker {
  public:
    struct Refused {
        std::string message;
    };

    bool operator()(int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                if (frames_.size() >= static_cast<std::size_t>(sim::kNestingLimit)) {
                    refuse("nested deeper than " + std::to_string(sim::kNestingLimit) + " levels");
                }
                frames_.push_back({event == json::parse_event_t::array_start, 0, "", {}});
                break;
            case json::parse_event_t::key:
                key(parsed.get<std::string>());
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                frames_.pop_back();
                next();
                break;
            case json::parse_event_t::value:
                next();
                break;
        }
        return true;
    }

    std::string path() const {
        std::string at;
        for (const Frame& frame : frames_) {
            at = frame.array ? sim::item(at, frame.index) : sim::member(at, frame.key);
        }
        return at;
    }

  private:
    struct Frame {
        bool array;
        std::size_t index;
        std::string key;
        std::set<std::string> keys;
    };

    [[noreturn]] void refuse(const std::string& what) const {
        const std::string at = path();
        throw Refused{at.empty() ? what : at + ": " + what};
    }

    // A key given twice would leave only its last value, silently.
    void key(const std::string& name) {
        Frame& frame = frames_.back();
        frame.key = name;
        if (!frame.keys.insert(name).second) refuse("key given twice");
    }

    void next() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    }

    std::vector<Frame> frames_;
};

// "line 3, column 5: syntax error …" from the parser's message, which begins with its own
// exception name.
std::string parseFault(const json::exception& error) {
    const std::string what = error.what();
    for (const std::string marker : {"parse error at ", "] "}) {
        const auto at = what.find(marker);
        if (at != std::string::npos) return what.substr(at + marker.size());
    }
    return what;
}

}  // namespace

Source readScenarioFile(const std::string& path) {
    std::error_code code;
    const auto status = std::filesystem::status(path, code);
    if (code) return {path, "", path + ": cannot be read: " + code.message()};
    if (status.type() == std::filesystem::file_type::directory) {
        return {path, "", path + ": not a regular file but a directory"};
    }
    if (status.type() != std::filesystem::file_type::regular) {
        return {path, "", path + ": not a regular file"};
    }
    if (std::filesystem::file_size(path, code) > kMaxScenarioBytes)
        return {path, "", tooLarge(path)};
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) return {path, "", path + ": cannot be read: " + std::strerror(errno)};
    return readLimited(file, path);
}

Source readScenarioStream(std::istream& in, const std::string& name) {
    return readLimited(in, name);
}

std::optional<json> parseScenarioText(const std::string& text, std::string& error) {
    PathTracker tracker;
    try {
        return json::parse(text, std::ref(tracker));
    } catch (const PathTracker::Refused& refused) {
        error = refused.message;
    } catch (const json::out_of_range& fault) {
        const std::string at = tracker.path();
        // "number overflow parsing '1e400'": the number is what the user needs to see.
        const std::string what = parseFault(fault);
        const auto open = what.find('\'');
        const std::string number =
            open == std::string::npos ? what : what.substr(open + 1, what.rfind('\'') - open - 1);
        error = (at.empty() ? "" : at + ": ") + "number out of range: " + number;
    } catch (const json::exception& fault) {
        error = "not valid JSON: " + parseFault(fault);
    }
    return std::nullopt;
}

}  // namespace tarvello::runner
