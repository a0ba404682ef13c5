#include "platform/sim/json_reader.h"

#include <limits>

namespace tarvello::sim {

using nlohmann::json;

std::string member(const std::string& path, const std::string& key) {
    std::string shown = key;
    if (key.size() > kShownKeyBytes) {
        // Cut before a continuation byte would split a character.
        std::size_t cut = kShownKeyBytes;
        while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xc0u) == 0x80u) --cut;
        shown = key.substr(0, cut) + "…";
    }
    return path.empty() ? shown : path + "." + shown;
}

bool FieldReader::fail(const std::string& path, const std::string& what) {
    if (error_.empty()) error_ = path.empty() ? what : path + ": " + what;
    return false;
}

bool FieldReader::object(const json& value, const std::string& path,
                         std::initializer_list<const char*> known) {
    if (!value.is_object()) return fail(path, "expected an object");
    for (const auto& [key, field] : value.items()) {
        bool isKnown = false;
        for (const char* name : known) isKnown = isKnown || key == name;
        if (!isKnown) return fail(member(path, key), "unknown key");
    }
    return ok();
}

bool FieldReader::require(const json& object, const char* key, const std::string& path) {
    if (object.contains(key)) return ok();
    return fail(member(path, key), "missing");
}

std::optional<bool> FieldReader::boolean(const json& value, const std::string& path) {
    if (value.is_boolean()) return value.get<bool>();
    fail(path, "expected true or false");
    return std::nullopt;
}

std::optional<std::int64_t> FieldReader::integer(const json& value, const std::string& path,
                                                 std::int64_t min, std::int64_t max,
                                                 const std::string& expected) {
    const bool whole = value.is_number_integer() && !value.is_number_unsigned();
    // The JSON library keeps every literal from 0 up as unsigned: bounded at both ends too.
    const bool wholeUnsigned = value.is_number_unsigned() && max >= 0 &&
                               value.get<std::uint64_t>() <= static_cast<std::uint64_t>(max) &&
                               static_cast<std::int64_t>(value.get<std::uint64_t>()) >= min;
    if (wholeUnsigned) return static_cast<std::int64_t>(value.get<std::uint64_t>());
    if (whole && value.get<std::int64_t>() >= min && value.get<std::int64_t>() <= max) {
        return value.get<std::int64_t>();
    }
    fail(path, "expected " + expected);
    return std::nullopt;
}

std::optional<std::string> FieldReader::string(const json& value, const std::string& path) {
    if (!value.is_string()) {
        fail(path, "expected a string");
        return std::nullopt;
    }
    if (!shortString(value.get_ref<const std::string&>(), path)) return std::nullopt;
    return value.get<std::string>();
}

bool FieldReader::element(const std::string& path) {
    if (++elements_ <= kElementLimit) return true;
    return fail(path, "more than " + std::to_string(kElementLimit) + " elements in the file");
}

bool FieldReader::shortString(const std::string& text, const std::string& path) {
    if (text.size() <= kStringLimit) return true;
    return fail(path, "longer than " + std::to_string(kStringLimit) + " bytes");
}

void FieldReader::boolean(const json& object, const char* key, const std::string& path, bool& out) {
    if (!object.contains(key)) return;
    if (auto read = boolean(object[key], member(path, key))) out = *read;
}

void FieldReader::integer(const json& object, const char* key, const std::string& path, int& out) {
    if (!object.contains(key)) return;
    constexpr auto min = std::numeric_limits<int>::min();
    constexpr auto max = std::numeric_limits<int>::max();
    if (auto read = integer(object[key], member(path, key), min, max, "a whole number")) {
        out = static_cast<int>(*read);
    }
}

void FieldReader::number(const json& object, const char* key, const std::string& path,
                         double& out) {
    if (!object.contains(key)) return;
    if (!object[key].is_number()) {
        fail(member(path, key), "expected a number");
        return;
    }
    out = object[key].get<double>();
}

void FieldReader::string(const json& object, const char* key, const std::string& path,
                         std::string& out) {
    if (!object.contains(key)) return;
    if (auto read = string(object[key], member(path, key))) out = *read;
}

void FieldReader::nullableString(const json& object, const char* key, const std::string& path,
                                 std::optional<std::string>& out) {
    if (!object.contains(key)) return;
    const json& value = object[key];
    if (value.is_null()) {
        out.reset();
    } else if (value.is_string()) {
        if (shortString(value.get_ref<const std::string&>(), member(path, key))) {
            out = value.get<std::string>();
        }
    } else {
        fail(member(path, key), "expected a string or null");
    }
}

void FieldReader::strings(const json& object, const char* key, const std::string& path,
                          std::vector<std::string>& out) {
    if (!object.contains(key)) return;
    const json& value = object[key];
    const std::string at = member(path, key);
    if (!value.is_array()) {
        fail(at, "expected an array of strings");
        return;
    }
    std::vector<std::string> read;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (auto text = string(value[i], item(at, i))) read.push_back(*text);
    }
    if (ok()) out = std::move(read);
}

}  // namespace tarvello::sim
