/*
 * Makes one seed on the first call, from the processor's random instruction or else from the
 * clock, process, thread and addresses, and derives each result from it with the shared counter.
 */
#include "platform/core/RandomSeed.h"

#include "platform/core/RandomSeedMixing.h"

#include <windows.h>

#include <cpuid.h>
#include <immintrin.h>

namespace varnelio {

namespace {

// The target attribute lets this one function use RDRAND while the rest of the program is built
// for processors without it.
__attribute__((target("rdrnd"))) bool ProcessorRandom(unsigned int& value) {
    // A failed instruction says so; some processors' faulty firmware answers all ones instead.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (_rdrand32_step(&value) != 0 && value != 0xFFFFFFFFu) {
            return true;
        }
    }
    return false;
}

std::uint64_t ProcessorSeed(bool& got) {
    unsigned int eax = 0;
    unsigned int ebx = 0;
    unsigned int ecx = 0;
    unsigned int edx = 0;
    unsigned int high = 0;
    unsigned int low = 0;
    // The order matters: running RDRAND on a processor that lacks it raises an illegal
    // instruction, so the CPUID bit is tested first and && stops there.
    got = __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_RDRND) != 0 && ProcessorRandom(high) &&
          ProcessorRandom(low);
    return (std::uint64_t{high} << 32) | low;
}

std::uint64_t ClockSeed() {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    const int onStack = 0;
    return MixedBits(static_cast<std::uint64_t>(counter.QuadPart) ^
                     (std::uint64_t{GetCurrentProcessId()} << 32) ^ GetCurrentThreadId()) ^
           MixedBits(reinterpret_cast<std::uintptr_t>(&onStack) ^
                     reinterpret_cast<std::uintptr_t>(&ClockSeed));
}

} // namespace

std::uint64_t RandomSeed() {
    // The static initialiser runs once, even when several threads make the first call together.
    static const std::uint64_t seed = [] {
        bool got = false;
        const std::uint64_t fromProcessor = ProcessorSeed(got);
        return got ? fromProcessor : ClockSeed();
    }();
    return NextDerivedSeed(seed);
}

} // namespace varnelio
