/*
 * Joins two random_device draws into one 64-bit seed on the first call, then derives each result
 * from it.
 */
#include "platform/core/RandomSeed.h"

#include "platform/core/RandomSeedMixing.h"

#include <random>

namespace varnelio {

std::uint64_t RandomSeed() {
    static const std::uint64_t seed = (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    return NextDerivedSeed(seed);
}

} // namespace varnelio
