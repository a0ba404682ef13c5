// decimal(): the shortest form that reads back, as std::to_chars gives it, on the Mac's oldest
// system too.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if !defined(__APPLE__)
#include <charconv>
#endif

#include "words/numbers.h"

namespace tarvello::simtool {
namespace {

using Limits = std::numeric_limits<double>;

TEST(Decimal, EdgeValuesAsToCharsWritesThem) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {Limits::denorm_min(), "5e-324"},
        {-Limits::denorm_min(), "-5e-324"},
        {2.225073858507201e-308, "2.225073858507201e-308"},  // the largest denormal
        {Limits::min(), "2.2250738585072014e-308"},
        {Limits::max(), "1.7976931348623157e+308"},
        {Limits::lowest(), "-1.7976931348623157e+308"},
        {1.0, "1"},
        {-42.0, "-42"},
        {10000.0, "10000"},  // as long as 1e+04: fixed wins the tie
        {100000.0, "1e+05"},
        {123456.0, "123456"},
        {9007199254740992.0, "9007199254740992"},
        // Not 36028797018963970, which reads back too: of one length, the nearest.
        {36028797018963968.0, "36028797018963968"},
        {0.1, "0.1"},
        {0.001, "0.001"},
        {0.0001, "1e-04"},
        {0.00012, "0.00012"},
        {1.5e-7, "1.5e-07"},
        {1e20, "1e+20"},
        {123456789012345680000.0, "123456789012345683968"},
        {1e21, "1e+21"},
        {1e22, "1e+22"},
        {1.5e21, "1.5e+21"},
        {1.2345678901234567e21, "1234567890123456774144"},  // as long as 1.2345678901234568e+21
        {1e100, "1e+100"},
        {0.30000000000000004, "0.30000000000000004"},
        {5e-324 * 3, "1.5e-323"},
        {std::ldexp(1.0, -1022) * 3, "6.675221575521604e-308"},
        {std::ldexp(1.0, 1023), "8.98846567431158e+307"},
        {Limits::infinity(), "inf"},
        {-Limits::infinity(), "-inf"},
        {Limits::quiet_NaN(), "nan"},
    };
    for (const Case& c : cases) EXPECT_EQ(decimal(c.value), c.text) << c.text;
}

#if !defined(__APPLE__)
// Where the standard library has it, std::to_chars decides, on the values where a shortcut
// would part from it: every power of two (its gap below is half the gap above), the powers of
// ten and their neighbours, whole numbers, times rounded to the millisecond, and a large sample
// of every bit pattern.
std::string reference(double value) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

double fromBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(Decimal, SameAsToCharsOnEveryKindOfDouble) {
    std::vector<double> values;
    for (int power = -1074; power <= 1023; ++power) values.push_back(std::ldexp(1.0, power));
    for (int power = -323; power <= 308; ++power) {
        const double ten = std::strtod(("1e" + std::to_string(power)).c_str(), nullptr);
        values.push_back(ten);
        values.push_back(std::nextafter(ten, 0.0));
        values.push_back(std::nextafter(ten, Limits::infinity()));
    }
    std::mt19937_64 random(20270102);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_int_distribution<std::int64_t> millis(0, 100'000'000);
    for (int i = 0; i < 100'000; ++i) {
        const double value = fromBits(bits(random));
        if (!std::isnan(value)) values.push_back(value);
        values.push_back(static_cast<double>(millis(random)) / 1000.0);
        values.push_back(static_cast<double>(bits(random) >> (i % 64)));
    }
    values.push_back(-Limits::quiet_NaN());
    int differ = 0;
    for (const double value : values) {
        const std::string expected = reference(value);
        const std::string seen = decimal(value);
        if (seen != expected && ++differ <= 10) {
            ADD_FAILURE() << "bits " << std::hex << std::bit_cast<std::uint64_t>(value) << ": "
                          << seen << ", std::to_chars " << expected;
        }
        if (seen != expected) continue;
        const std::string negative = decimal(-value);
        if (negative != reference(-value) && ++differ <= 10) {
            ADD_FAILURE() << negative << ", std::to_chars " << reference(-value);
        }
    }
    EXPECT_EQ(differ, 0) << "of " << values.size() << " values";
}
#endif

}  // namespace
}  // namespace tarvello::simtool
