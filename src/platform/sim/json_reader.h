#pragma once

// Reads a JSON document field by field and names the JSON path of the first fault, as
// "events[3].sheet.window: expected a whole number 0 or more". Every reader of the simulated
// desktop's files (scenarios, element trees) reports through it.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarvello::sim {

// Input nested deeper than this many levels is refused, because every reader recurses: a real
// panel is about 15 elements (30 levels of JSON) deep.
inline constexpr int kNestingLimit = 256;
// An application's elements nest at most this many levels below it, however many loads add
// them, because the program and the simulator walk them recursively.
inline constexpr int kApplicationDepth = 256;
// One file holds at most this many elements, so that whatever it describes fits in memory
// many times over: a real panel has a few hundred.
inline constexpr std::size_t kElementLimit = 100000;
// A string from a file is at most this many bytes: real names, ids and paths are short, and
// every run copies them as it reports.
inline constexpr std::size_t kStringLimit = 4096;

// A key from a file can be as long as the file: a path shows at most this many bytes of it.
inline constexpr std::size_t kShownKeyBytes = 64;

// "a.b" (or "b" at the top); a longer key is cut, "a.bbbb…".
std::string member(const std::string& path, const std::string& key);

// "a[3]".
inline std::string item(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// Keeps the first fault only, so a caller reads every field without checks and looks once at
// the end. A read at a path where a field is absent leaves the output as it was.
class FieldReader {
  public:
    using json = nlohmann::json;

    bool ok() const { return error_.empty(); }
    // "path: what is wrong", or "what is wrong" at the top of the document.
    const std::string& error() const { return error_; }
    // Always false, so a reader can `return fail(...)`.
    bool fail(const std::string& path, const std::string& what);

    // An object whose keys are all in `known`; false (with a fault) otherwise.
    bool object(const json& value, const std::string& path,
                std::initializer_list<const char*> known);
    bool require(const json& object, const char* key, const std::string& path);

    void boolean(const json& object, const char* key, const std::string& path, bool& out);
    void integer(const json& object, const char* key, const std::string& path, int& out);
    void number(const json& object, const char* key, const std::string& path, double& out);
    void string(const json& object, const char* key, const std::string& path, std::string& out);
    // A string, or null for none.
    void nullableString(const json& object, const char* key, const std::string& path,
                        std::optional<std::string>& out);
    void strings(const json& object, const char* key, const std::string& path,
                 std::vector<std::string>& out);

    // The same checks on a value itself.
    std::optional<bool> boolean(const json& value, const std::string& path);
    std::optional<std::int64_t> integer(const json& value, const std::string& path,
                                        std::int64_t min, std::int64_t max,
                                        const std::string& expected);
    std::optional<std::string> string(const json& value, const std::string& path);
    // Counts one element read at `path`; false (with a fault) past kElementLimit.
    bool element(const std::string& path);
    // False (with a fault) for a string longer than kStringLimit.
    bool shortString(const std::string& text, const std::string& path);

  private:
    std::string error_;
    std::size_t elements_ = 0;
};

}  // namespace tarvello::sim
