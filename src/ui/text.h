#pragma once

// Texts of the interface, resolved the same way by every renderer: look the key up in a string
// table, fill in the arguments, split the **bold** spans.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace tarvello::ui {

// "%lld" takes an integer argument, "%@" a string argument, in the order they appear.
using TextArgument = std::variant<std::int64_t, std::string>;

// A localisable text is looked up by its key, which is its English text. A verbatim text
// (window, section and problem titles) is shown exactly as written: no lookup, no arguments,
// no emphasis.
struct Text {
    std::string key;
    std::vector<TextArgument> arguments;
    bool verbatim = false;
    friend bool operator==(const Text&, const Text&) = default;
};

Text localized(std::string key, std::vector<TextArgument> arguments = {});
Text verbatim(std::string text);

struct TextRun {
    std::string text;
    bool bold = false;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// A key's translation, or the key itself when the table has none.
using StringTable = std::function<std::string(const std::string& key)>;

// Looked up, then split at "**" pairs, then formatted; an argument's own asterisks stay as
// they are. Numbers have plain digits, no grouping. An unpaired "**" and a placeholder without
// a fitting argument are shown as written. Never returns two neighbouring runs of equal weight.
std::vector<TextRun> resolveText(const Text& text, const StringTable& table);
// The runs joined, for places that show no emphasis (menu items, window titles).
std::string plainText(const Text& text, const StringTable& table);

}  // namespace tarvello::ui
