#include "text_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace tarvello::simtool {

namespace {

// A decimal number as its significant digits and the power of ten of the first one.
struct Digits {
    std::string digits;
    int exponent = 0;
};

// The number the digits spell, read back the way the report's reader reads it. The digits go
// without a radix character, so the locale does not change what is read.
double readBack(const Digits& d) {
    const int last = d.exponent - static_cast<int>(d.digits.size()) + 1;
    return std::strtod((d.digits + "e" + std::to_string(last)).c_str(), nullptr);
}

// The value (finite, positive) rounded to `count` significant digits, as printf rounds it.
Digits rounded(double value, int count) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", count - 1, value);
    Digits d;
    const char* at = text;
    for (; *at != 'e'; ++at) {
        if (std::isdigit(static_cast<unsigned char>(*at))) d.digits += *at;
    }
    d.exponent = std::atoi(at + 1);
    return d;
}

// The digits one unit up or down in their last place.
Digits stepped(Digits d, int step) {
    std::string& s = d.digits;
    std::size_t i = s.size();
    if (step > 0) {
        while (i > 0 && s[i - 1] == '9') s[--i] = '0';
        if (i == 0) {
            s.insert(s.begin(), '1');
            ++d.exponent;
        } else {
            ++s[i - 1];
        }
    } else {
        while (i > 0 && s[i - 1] == '0') s[--i] = '9';
        if (i == 0) return {};
        --s[i - 1];
        // Below a power of ten the digits step ten times finer: 1.00 goes to 0.999.
        if (s[0] == '0') {
            s.erase(s.begin());
            s += '9';
            --d.exponent;
        }
    }
    return d;
}

// The fewest significant digits that read back as the value. Printf's rounding gives the
// nearest string of each length; where the value is a power of two, the gap below it is half
// the gap above, and a string one step the other way can read back where the nearest does not.
Digits shortest(double value) {
    for (int count = 1; count < 17; ++count) {
        const Digits nearest = rounded(value, count);
        if (readBack(nearest) == value) return nearest;
        for (const int step : {1, -1}) {
            const Digits other = stepped(nearest, step);
            if (!other.digits.empty() && readBack(other) == value) {
                return other;
            }
        }
    }
    return rounded(value, 17);
}

std::string scientific(const Digits& d) {
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    const int power = d.exponent < 0 ? -d.exponent : d.exponent;
    return text + (d.exponent < 0 ? "e-" : "e+") + (power < 10 ? "0" : "") + std::to_string(power);
}

// A whole number is written out in full, where zeros after the shortest digits would also read
// back: of the strings of one length that read back, the one nearest the value.
std::string fixed(const Digits& d, double value) {
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent < 0) return "0." + std::string(-d.exponent - 1, '0') + d.digits;
    if (d.exponent >= count - 1) {
        char text[320];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    return d.digits.substr(0, d.exponent + 1) + "." + d.digits.substr(d.exponent + 1);
}

}  // namespace

// What std::to_chars gives without a format, which the Mac has from macOS 13.3 only: the
// fewest digits that read back, in fixed or scientific form, whichever is shorter (fixed on a
// tie).
std::string decimal(double value) {
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return sign + "nan";
    if (std::isinf(value)) return sign + "inf";
    if (value == 0) return sign + "0";
    Digits d = shortest(std::fabs(value));
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    const std::string a = fixed(d, std::fabs(value));
    const std::string b = scientific(d);
    return sign + (b.size() < a.size() ? b : a);
}

std::string counted(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

double roundedTime(double seconds) {
    return std::round(seconds * 1000.0) / 1000.0;
}

std::string errorCode(int code) {
    static const std::map<int, const char*> names = {
        {-25200, "failure"},
        {-25201, "illegal argument"},
        {-25202, "invalid element"},
        {-25203, "invalid observer"},
        {-25204, "cannot complete"},
        {-25205, "attribute unsupported"},
        {-25206, "action unsupported"},
        {-25207, "notification unsupported"},
        {-25208, "not implemented"},
        {-25209, "already registered"},
        {-25210, "not registered"},
        {-25211, "API disabled"},
        {-25212, "no value"},
    };
    const auto name = names.find(code);
    return std::to_string(code) + (name == names.end() ? "" : std::string(" ") + name->second);
}

std::string milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", roundedTime(seconds));
    return text;
}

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

// Characters, not bytes: a UTF-8 continuation byte adds none.
std::size_t characters(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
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

// A line that fits stays as it is; a longer one keeps its indent on every piece, and the spaces
// between the words of a piece as they were, since a name from a file may hold a run of them.
std::vector<std::string> wrapped(const std::string& line, std::size_t width) {
    if (characters(line) <= width) return {line};
    const std::string indent = line.substr(0, line.find_first_not_of(' '));
    std::vector<std::string> pieces{indent};
    std::string gap;
    for (std::size_t at = indent.size(); at < line.size();) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        const std::string word = line.substr(at, end - at);
        std::string& last = pieces.back();
        const bool fresh = at == indent.size();
        if (!fresh && characters(last) + gap.size() + characters(word) > width) {
            pieces.push_back(indent + "  " + word);
        } else {
            last += (fresh ? "" : gap) + word;
        }
        const std::size_t next = std::min(line.find_first_not_of(' ', end), line.size());
        gap = line.substr(end, next - end);
        at = next;
    }
    return pieces;
}

std::vector<std::string> listWrapped(const std::string& head, const std::vector<std::string>& items,
                                     std::size_t width) {
    std::vector<std::string> pieces{head};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
        std::string& last = pieces.back();
        if (i > 0 && characters(last) + 1 + characters(item) > width) {
            pieces.push_back("  " + item);
        } else {
            last += (last.empty() ? "" : " ") + item;
        }
    }
    return pieces;
}

std::string shellLine(const std::string& executable, const std::vector<std::string>& arguments) {
    std::string line = quoted(executable);
    for (const auto& argument : arguments) line += " " + quoted(argument);
    return line;
}

}  // namespace tarvello::simtool
