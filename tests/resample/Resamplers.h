#pragma once
// The resamplers under test: the exact reference, and the fast resampler at every vector level
// this machine runs, on one thread and on two.

#include "Kernels.h"
#include "Resample.h"
#include "ResampleReference.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace varnelio::test {

struct NamedResampler {
    std::string name;
    std::function<void(TBitmap&, TBitmap&, TKernelFunc, float)> run;
};

// How GoogleTest names the parameter in test lists.
inline void PrintTo(const NamedResampler& resampler, std::ostream* out) {
    *out << resampler.name;
}

inline std::vector<NamedResampler> FastResamplers() {
    std::vector<NamedResampler> all;
    std::vector<std::pair<std::string, SimdLevel>> levels = {{"Scalar", SimdLevel::Scalar}};
    if (DetectSimdLevel() != SimdLevel::Scalar) {
        levels.emplace_back("Avx2", SimdLevel::Avx2);
    }
    if (DetectSimdLevel() == SimdLevel::Avx512) {
        levels.emplace_back("Avx512", SimdLevel::Avx512);
    }
    for (const auto& [name, level] : levels) {
        for (int threads : {1, 2}) {
            all.push_back({name + "Threads" + std::to_string(threads),
                           [level, threads](TBitmap& s, TBitmap& d, TKernelFunc k, float r) {
                               ResampleBitmap(s, d, k, r, ResampleOptions{threads, level});
                           }});
        }
    }
    return all;
}

inline std::vector<NamedResampler> AllResamplers() {
    std::vector<NamedResampler> all = {{"Reference", [](TBitmap& s, TBitmap& d, TKernelFunc k, float r) {
                                            ResampleBitmapReference(s, d, k, r);
                                        }}};
    for (auto& fast : FastResamplers()) {
        all.push_back(std::move(fast));
    }
    return all;
}

} // namespace varnelio::test
