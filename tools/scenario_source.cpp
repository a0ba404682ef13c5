#include "scenario_source.h"

#include <algorithm>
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

// Reads at most one byte more than the limit, so an endless stream ends; in pieces, so that a
// small file costs a small buffer.
Source readLimited(std::istream& in, const std::string& name) {
    constexpr std::size_t kPiece = 1u << 16;
    std::string text;
    while (in && text.size() <= kMaxScenarioBytes) {
        const std::size_t size = text.size();
        text.resize(size + std::min(kPiece, kMaxScenarioBytes + 1 - size));
        in.read(text.data() + size, static_cast<std::streamsize>(text.size() - size));
        text.resize(size + static_cast<std::size_t>(in.gcount()));
    }
    if (text.size() > kMaxScenarioBytes) return {name, "", tooLarge(name)};
    if (in.bad()) return {name, "", name + ": cannot be read"};
    return {name, std::move(text), ""};
}

// Builds the document as the parser reads it, keeping where it stands so that a fault can name
// its JSON path. (The parser's own callback form costs time with the square of an array's size.)
class TrackingReader : public nlohmann::json_sax<json> {
  public:
    struct Refused {
        std::string message;
    };

    TrackingReader(json& document, const EventSink& events)
        : document_(document), events_(events), dom_(document) {}

    bool null() override { return value(dom_.null()); }
    bool boolean(bool v) override { return value(dom_.boolean(v)); }
    bool number_integer(number_integer_t v) override { return value(dom_.number_integer(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(dom_.number_unsigned(v)); }
    bool number_float(number_float_t v, const string_t& s) override {
        return value(dom_.number_float(v, s));
    }
    bool string(string_t& v) override { return value(dom_.string(v)); }
    bool binary(binary_t& v) override { return value(dom_.binary(v)); }
    bool start_object(std::size_t size) override {
        open(false);
        return dom_.start_object(size);
    }
    bool key(string_t& name) override {
        Frame& frame = frames_[depth_ - 1];
        frame.key = name;
        // A key given twice would leave only its last value, silently.
        if (!frame.addKey(name)) refuse("key given twice");
        return dom_.key(name);
    }
    bool end_object() override { return close(dom_.end_object()); }
    bool start_array(std::size_t size) override {
        const bool topEvents =
            events_ && depth_ == 1 && !frames_[0].array && frames_[0].key == "events";
        open(true);
        const bool result = dom_.start_array(size);
        if (topEvents) eventArray_ = &document_["events"];
        return result;
    }
    bool end_array() override { return close(dom_.end_array()); }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) override {
        // Rethrown as what it is: the reader tells a number out of range from a syntax error.
        if (const auto* range = dynamic_cast<const json::out_of_range*>(&error)) throw *range;
        if (const auto* syntax = dynamic_cast<const json::parse_error*>(&error)) throw *syntax;
        return dom_.parse_error(position, token, error);
    }

    std::string path() const {
        std::string at;
        for (std::size_t i = 0; i < depth_; ++i) {
            const Frame& frame = frames_[i];
            at = frame.array ? sim::item(at, frame.index) : sim::member(at, frame.key);
        }
        return at;
    }

  private:
    // Frames are kept when their level closes and reused by the next one, with their buffers: an
    // event then costs no allocation of its own here.
    struct Frame {
        bool array = false;
        std::size_t index = 0;
        std::string key;
        // Most objects have a few keys, looked up in a list; a large one adds a set.
        std::vector<std::string> few;
        std::set<std::string> many;

        void reset(bool isArray) {
            array = isArray;
            index = 0;
            few.clear();
            many.clear();
        }

        bool addKey(const std::string& name) {
            if (!many.empty()) return many.insert(name).second;
            if (std::find(few.begin(), few.end(), name) != few.end()) return false;
            if (few.size() < kFewKeys) {
                few.push_back(name);
            } else {
                many.insert(few.begin(), few.end());
                many.insert(name);
            }
            return true;
        }
    };
    static constexpr std::size_t kFewKeys = 16;

    [[noreturn]] void refuse(const std::string& what) const {
        const std::string at = path();
        throw Refused{at.empty() ? what : at + ": " + what};
    }

    void open(bool array) {
        if (depth_ >= static_cast<std::size_t>(sim::kNestingLimit)) {
            refuse("nested deeper than " + std::to_string(sim::kNestingLimit) + " levels");
        }
        if (depth_ == frames_.size()) frames_.emplace_back();
        frames_[depth_++].reset(array);
    }

    bool close(bool result) {
        if (frames_[depth_ - 1].array && eventArray_ && depth_ == 2) eventArray_ = nullptr;
        --depth_;
        return value(result);
    }

    bool value(bool result) {
        if (depth_ == 0 || !frames_[depth_ - 1].array) return result;
        if (eventArray_ && depth_ == 2) takeEvent();
        ++frames_[depth_ - 1].index;
        return result;
    }

    // The parser only ever appends to the array, so its last item can go as soon as it is whole.
    void takeEvent() {
        auto& items = eventArray_->get_ref<json::array_t&>();
        json event = std::move(items.back());
        items.pop_back();
        events_(std::move(event), frames_[depth_ - 1].index);
    }

    json& document_;
    const EventSink& events_;
    json* eventArray_ = nullptr;
    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;  // frames_ in use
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

std::optional<json> parseScenarioText(const std::string& text, std::string& error,
                                      const EventSink& events) {
    json document;
    TrackingReader reader(document, events);
    try {
        json::sax_parse(text, &reader);
        return document;
    } catch (const TrackingReader::Refused& refused) {
        error = refused.message;
    } catch (const json::out_of_range& fault) {
        const std::string at = reader.path();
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
