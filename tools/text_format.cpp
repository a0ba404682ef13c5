#include "text_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

namespace tarvello::runner {

std::string decimal(double value) {
    std::ostringstream text;
    text << std::setprecision(15) << value;
    return text.str();
}

double roundedTime(double seconds) {
    return std::round(seconds * 1000.0) / 1000.0;
}

std::string milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", roundedTime(seconds));
    return text;
}

namespace {

bool plainWord(const std::string& word) {
    if (word.empty()) return false;
    for (const char c : word) {
        const bool safe = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ||
                          c == '/' || c == '.' || c == '=' || c == ':';
        if (!safe) return false;
    }
    return true;
}

std::string quoted(const std::string& word) {
    if (plainWord(word)) return word;
    std::string text = "'";
    for (const char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// Characters, not bytes: a UTF-8 continuation byte adds none.
std::size_t characters(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

// A line that fits stays as it is; a longer one keeps its indent on every piece.
std::vector<std::string> wrapped(const std::string& line, std::size_t width) {
    if (characters(line) <= width) return {line};
    const std::string indent = line.substr(0, line.find_first_not_of(' '));
    std::vector<std::string> pieces{indent};
    std::istringstream words(line);
    for (std::string word; words >> word;) {
        std::string& last = pieces.back();
        const bool fresh = last.size() == indent.size() || last == indent + "  ";
        if (!fresh && characters(last) + 1 + characters(word) > width) {
            pieces.push_back(indent + "  " + word);
        } else {
            last += (fresh ? "" : " ") + word;
        }
    }
    return pieces;
}

std::string shellLine(const std::string& executable, const std::vector<std::string>& arguments) {
    std::string line = quoted(executable);
    for (const auto& argument : arguments) line += " " + quoted(argument);
    return line;
}

}  // namespace tarvello::runner
