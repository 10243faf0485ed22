#pragma once
// The bits each RandomSeed call gives, derived from the process's one seed (splitmix64).

#include <atomic>
#include <cstdint>

namespace varnelio {

inline std::uint64_t MixedBits(std::uint64_t value) {
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

inline std::uint64_t NextDerivedSeed(std::uint64_t seed) {
    static std::atomic<std::uint64_t> counter{0};
    return MixedBits(seed + 0x9E3779B97F4A7C15ull * (counter.fetch_add(1) + 1));
}

} // namespace varnelio
