/*
 * Picks the widest vector level the processor supports, then lets an environment variable lower it
 * once per process.
 */
#include "resample/SimdLevel.h"

#include <cstdlib>
#include <string_view>

namespace varnelio {

SimdLevel DetectSimdLevel() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    __builtin_cpu_init();
    // The AVX-512 kernels are compiled with all four of these features enabled, so a processor
    // lacking one must fall through to the next level.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq")) {
        return SimdLevel::Avx512;
    }
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        return SimdLevel::Avx2;
    }
#endif
    return SimdLevel::Scalar;
}

SimdLevel DefaultSimdLevel() {
    static const SimdLevel level = [] {
        SimdLevel best = DetectSimdLevel();
        if (const char* wanted = std::getenv("VARNELIO_SIMD")) {
            const std::string_view name = wanted;
            // A request can only lower the level: "avx2" on a scalar-only machine leaves Scalar,
            // and unknown names change nothing.
            if (name == "scalar") {
                best = SimdLevel::Scalar;
            } else if (name == "avx2" && best == SimdLevel::Avx512) {
                best = SimdLevel::Avx2;
            }
        }
        return best;
    }();
    return level;
}

} // namespace varnelio
