#include "read/scenario.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <set>
#include <vector>

namespace tarvello::simtool {

using nlohmann::json;
using platform::Pid;
using sim::FieldReader;
using sim::item;
using sim::member;

namespace {

std::string tooLarge(const std::string& name) {
    return name + ": larger than the limit of " + std::to_string(kMaxScenarioBytes >> 20) + " MiB";
}

// Reads at most one byte more than the limit, so an endless stream ends; in pieces, so that a
// small file costs a small buffer.
Source readLimited(std::istream& in, const std::string& name) {
    constexpr std::size_t kPiece = 1u << 16;
    std::string text;
    errno = 0;
    while (in && text.size() <= kMaxScenarioBytes) {
        const std::size_t size = text.size();
        text.resize(size + std::min(kPiece, kMaxScenarioBytes + 1 - size));
        in.read(text.data() + size, static_cast<std::streamsize>(text.size() - size));
        text.resize(size + static_cast<std::size_t>(in.gcount()));
    }
    if (text.size() > kMaxScenarioBytes) return {name, "", tooLarge(name)};
    if (in.bad()) {
        const std::string why = errno ? std::string(": ") + std::strerror(errno) : "";
        return {name, "", name + ": cannot be read" + why};
    }
    return {name, std::move(text), ""};
}

// Follows the parser through the text, keeping where it stands so that a fault can name its
// JSON path; the document itself is parsed afterwards. (The parser's own callback form scans an
// array once for each object that closes in it.)
class Checker : public nlohmann::json_sax<json> {
  public:
    struct Refused {
        std::string message;
    };

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool string(string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool start_object(std::size_t) override { return open(false); }
    bool key(string_t& name) override {
        Frame& frame = frames_.back();
        frame.key = name;
        // A key given twice would leave only its last value, silently.
        if (!frame.keys.insert(name).second) refuse("key given twice");
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const json::exception& error) override {
        // Rethrown as what it is: the reader tells a number out of range from a syntax error.
        if (const auto* range = dynamic_cast<const json::out_of_range*>(&error)) throw *range;
        if (const auto* syntax = dynamic_cast<const json::parse_error*>(&error)) throw *syntax;
        return false;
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
        bool array = false;
        std::size_t index = 0;
        std::string key;
        std::set<std::string> keys;
    };

    [[noreturn]] void refuse(const std::string& what) const {
        const std::string at = path();
        throw Refused{at.empty() ? what : at + ": " + what};
    }

    bool open(bool array) {
        counted();
        if (frames_.size() >= static_cast<std::size_t>(sim::kNestingLimit)) {
            refuse("nested deeper than " + std::to_string(sim::kNestingLimit) + " levels");
        }
        frames_.push_back({array, 0, "", {}});
        return true;
    }

    bool close() {
        frames_.pop_back();
        return value();
    }

    bool value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }

    bool scalar() {
        counted();
        return value();
    }

    // Counted as each value starts, so that the path names the first one past the limit.
    void counted() {
        if (++values_ > kValueLimit) {
            refuse("more than " + std::to_string(kValueLimit) + " JSON values in the file");
        }
    }

    std::vector<Frame> frames_;
    std::size_t values_ = 0;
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

// A byte-order mark of UTF-16, or a zero byte among the first two (ASCII written as UTF-16).
bool looksLikeUtf16(const std::string& text) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return true;
    return text.size() >= 2 && (text[0] == '\0' || text[1] == '\0');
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
    if (looksLikeUtf16(text)) {
        error = "written in UTF-16: save it as UTF-8";
        return std::nullopt;
    }
    Checker checker;
    try {
        json::sax_parse(text, &checker);
        return json::parse(text);
    } catch (const Checker::Refused& refused) {
        error = refused.message;
    } catch (const json::out_of_range& fault) {
        const std::string at = checker.path();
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

}  // namespace tarvello::simtool
