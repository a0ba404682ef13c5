#pragma once

// Reads a JSON document field by field and names the JSON path of the first fault, as
// "events[3].sheet.window: expected a whole number 0 or more".

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sim/json_path.h"

namespace tarvello::runner {

using nlohmann::json;

using sim::item;
using sim::member;

// The longest virtual time a scenario may name: a run's cost follows its timers, not its events.
inline constexpr double kLongestTime = 86400.0;

// Keeps the first fault only, so a caller reads every field without checks and looks once at
// the end. A read at a path where a field is absent leaves the output as it was.
class FieldReader {
  public:
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Always false, so a reader can `return fail(...)`.
    bool fail(const std::string& path, const std::string& what);

    // An object whose keys are all in `known`; false (with a fault) otherwise.
    bool object(const json& value, const std::string& path,
                std::initializer_list<const char*> known);
    bool require(const json& object, const char* key, const std::string& path);

    void boolean(const json& object, const char* key, const std::string& path, bool& out);
    void integer(const json& object, const char* key, const std::string& path, int& out);
    // A number of seconds from 0 to kLongestTime.
    void seconds(const json& object, const char* key, const std::string& path, double& out);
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

  private:
    std::string error_;
};

}  // namespace tarvello::runner
