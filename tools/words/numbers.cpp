#include "words/numbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

// A moment that rounds to zero is 0.000, whatever its sign.
std::string milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", roundedTime(seconds) + 0.0);
    return text;
}

}  // namespace tarvello::simtool
