#pragma once

// A small JSON value and its text, for the capture tool: the Mac build carries no JSON library.

#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tarvello::capture {

class JsonValue {
  public:
    using Array = std::vector<JsonValue>;
    // Members keep the order they were set in, so a file reads in a chosen order.
    using Object = std::vector<std::pair<std::string, JsonValue>>;

    JsonValue() = default;  // null
    JsonValue(bool value) : value_(value) {}
    JsonValue(int value) : value_(static_cast<double>(value)) {}
    JsonValue(std::size_t value) : value_(static_cast<double>(value)) {}
    JsonValue(double value) : value_(value) {}
    JsonValue(const char* text) : value_(std::string(text)) {}
    JsonValue(std::string text) : value_(std::move(text)) {}
    JsonValue(Array array) : value_(std::move(array)) {}
    JsonValue(Object object) : value_(std::move(object)) {}

    static JsonValue object() { return JsonValue(Object{}); }
    static JsonValue array() { return JsonValue(Array{}); }

    // Appends a member to an object, or an item to an array; returns this value.
    JsonValue& set(std::string key, JsonValue value);
    JsonValue& push(JsonValue value);

    const auto& variant() const { return value_; }

  private:
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value_ = nullptr;
};

// Two-space indentation; an array or object that holds nothing nested beyond plain members
// stays on one line. A number that is not finite has no JSON form and is written as null.
std::string toJsonText(const JsonValue& value);

// The shortest decimal that reads back as the same double.
std::string numberText(double number);

}  // namespace tarvello::capture
