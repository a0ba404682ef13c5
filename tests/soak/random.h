#pragma once

// The soak's source of chance: the standard 64-bit Mersenne Twister, whose sequence is fixed
// for a seed on every platform, with draws of our own (the standard distributions are not).

#include <cstdint>
#include <random>
#include <vector>

namespace tarvello::soak {

class Random {
  public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    // 0 to n - 1; n must be positive.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
    bool chance(double probability) { return unit() < probability; }
    double between(double low, double high) { return low + (high - low) * unit(); }

    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[below(items.size())];
    }

  private:
    double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

    std::mt19937_64 engine_;
};

}  // namespace tarvello::soak
