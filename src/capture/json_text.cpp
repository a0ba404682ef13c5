#include "capture/json_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarvello::capture {

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

bool isContainer(const JsonValue& value) {
    return std::holds_alternative<JsonValue::Array>(value.variant()) ||
           std::holds_alternative<JsonValue::Object>(value.variant());
}

// Plain members, or objects of plain members: short enough for one line.
bool fitsOneLine(const JsonValue& value, int nesting = 0) {
    if (const auto* array = std::get_if<JsonValue::Array>(&value.variant())) {
        for (const JsonValue& item : *array) {
            if (isContainer(item)) return false;
        }
        return nesting == 0 || array->empty();
    }
    if (const auto* object = std::get_if<JsonValue::Object>(&value.variant())) {
        for (const auto& member : *object) {
            if (isContainer(member.second) && (nesting > 0 || !fitsOneLine(member.second, 1))) {
                return false;
            }
        }
    }
    return true;
}

void write(const JsonValue& value, int indent, std::string& out);

template <typename Items, typename WriteItem>
void writeContainer(const Items& items, char open, char close, int indent, bool oneLine,
                    std::string& out, WriteItem writeItem) {
    out += open;
    if (items.empty()) {
        out += close;
        return;
    }
    const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
    bool first = true;
    for (const auto& item : items) {
        out += first ? "" : ",";
        out += oneLine ? (first ? "" : " ") : "\n" + inner;
        writeItem(item);
        first = false;
    }
    out += oneLine ? std::string(1, close)
                   : "\n" + std::string(static_cast<std::size_t>(indent), ' ') + close;
}

void write(const JsonValue& value, int indent, std::string& out) {
    const auto& held = value.variant();
    if (std::holds_alternative<std::nullptr_t>(held)) {
        out += "null";
    } else if (const bool* flag = std::get_if<bool>(&held)) {
        out += *flag ? "true" : "false";
    } else if (const double* number = std::get_if<double>(&held)) {
        out += std::isfinite(*number) ? numberText(*number) : "null";
    } else if (const std::string* text = std::get_if<std::string>(&held)) {
        out += quoted(*text);
    } else if (const auto* array = std::get_if<JsonValue::Array>(&held)) {
        writeContainer(*array, '[', ']', indent, fitsOneLine(value), out,
                       [&](const JsonValue& item) { write(item, indent + 2, out); });
    } else if (const auto* object = std::get_if<JsonValue::Object>(&held)) {
        writeContainer(*object, '{', '}', indent, fitsOneLine(value), out, [&](const auto& member) {
            out += quoted(member.first) + ": ";
            write(member.second, indent + 2, out);
        });
    }
}

}  // namespace

JsonValue& JsonValue::set(std::string key, JsonValue value) {
    std::get<Object>(value_).emplace_back(std::move(key), std::move(value));
    return *this;
}

JsonValue& JsonValue::push(JsonValue value) {
    std::get<Array>(value_).push_back(std::move(value));
    return *this;
}

std::string toJsonText(const JsonValue& value) {
    std::string out;
    write(value, 0, out);
    return out + "\n";
}

std::string numberText(double number) {
    char text[32];
    // Whole numbers below 2^53 as integers: %g would write 40 as 4e+01.
    if (number == std::trunc(number) && std::fabs(number) < 9007199254740992.0) {
        std::snprintf(text, sizeof text, "%.0f", number);
        return text;
    }
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, number);
        if (std::strtod(text, nullptr) == number) break;
    }
    return text;
}

}  // namespace tarvello::capture
