/*
 * Reads the optional seed and event count strictly as decimal digits, stopping at the first fault
 * with a message for the caller to print; an absent argument leaves its option as the caller set
 * it.
 */
#include <charconv>
#include <limits>

#include "soak.h"

namespace tarvello::soak {

namespace {

// Digits only, as a whole: "-5" would wrap around as unsigned, and "1e6" would stop at the "e".
template <typename Number>
bool readWhole(const std::string& text, Number min, Number& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still overflow: for an int, 2147483648 gives an out-of-range error. `out`
    // is written only after this check, so a refused argument leaves its option unchanged.
    if (error != std::errc() || end != text.data() + text.size() || value < min) return false;
    out = value;
    return true;
}

}  // namespace

std::string parseOptions(const std::vector<std::string>& arguments, Options& options) {
    if (arguments.size() > 2) return "takes at most a seed and a number of events";
    // The type is spelled out because the literal 0 would deduce int, in conflict with the 64-bit
    // seed.
    if (!arguments.empty() && !readWhole<std::uint64_t>(arguments[0], 0, options.seed)) {
        return "SEED must be a whole number from 0 to " +
               std::to_string(std::numeric_limits<std::uint64_t>::max()) + ", not '" +
               arguments[0] + "'";
    }
    if (arguments.size() > 1 && !readWhole(arguments[1], 1, options.events)) {
        return "EVENTS must be a whole number from 1 to " +
               std::to_string(std::numeric_limits<int>::max()) + ", not '" + arguments[1] + "'";
    }
    return "";
}

}  // namespace tarvello::soak
