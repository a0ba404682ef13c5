#include "words/escaping.h"

#include <cctype>
#include <cstdio>

namespace tarvello::simtool {

namespace {

// The length of the UTF-8 sequence that starts at text[at], 0 when none does.
std::size_t sequenceLength(const std::string& text, std::size_t at) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned int code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0u) != 0x80u) return 0;
        code = (code << 6) | (byte(at + i) & 0x3fu);
    }
    const unsigned int least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    // C1 controls are as dangerous on a terminal as C0 ones.
    const bool control = code >= 0x80 && code <= 0x9f;
    // A byte-order mark, zero-width and direction marks hide or reorder what a line says.
    const bool invisible = (code >= 0x200b && code <= 0x200f) ||
                           (code >= 0x2028 && code <= 0x202e) ||
                           (code >= 0x2060 && code <= 0x2064) || code == 0xfeff;
    if (code < least[length] || code > 0x10ffff || surrogate || control || invisible) return 0;
    return length;
}

std::string escaped(unsigned char byte) {
    switch (byte) {
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        case '\r':
            return "\\r";
        default: {
            char text[8];
            std::snprintf(text, sizeof text, "\\x%02x", byte);
            return text;
        }
    }
}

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

std::string printable(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7f) {
            shown += text[at++];
        } else if (const std::size_t length = byte >= 0x80 ? sequenceLength(text, at) : 0) {
            shown.append(text, at, length);
            at += length;
        } else {
            shown += escaped(byte);
            ++at;
        }
    }
    return shown;
}

std::string shellLine(const std::string& executable, const std::vector<std::string>& arguments) {
    std::string line = quoted(executable);
    for (const auto& argument : arguments) line += " " + quoted(argument);
    return line;
}

std::string onScreen(const std::string& text) {
    return "\xe2\x80\x9c" + text + "\xe2\x80\x9d";
}

}  // namespace tarvello::simtool
