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

}  // namespace

std::string shellLine(const std::string& executable, const std::vector<std::string>& arguments) {
    std::string line = quoted(executable);
    for (const auto& argument : arguments) line += " " + quoted(argument);
    return line;
}

}  // namespace tarvello::runner
