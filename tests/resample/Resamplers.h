#pragma once
// The resamplers under test: the exact reference, and the fast resampler at every vector level,
// on one thread and on two. A level this processor lacks is skipped, and the test log says so.

#include "resample/AxisPlan.h"
#include "resample/Kernels.h"
#include "resample/Resample.h"
#include "resample/ResampleReference.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace varnelio::test {

inline const char* LevelName(SimdLevel level) {
    switch (level) {
    case SimdLevel::Scalar:
        return "Scalar";
    case SimdLevel::Avx2:
        return "Avx2";
    case SimdLevel::Avx512:
        return "Avx512";
    }
    return "?";
}

} // namespace varnelio::test

namespace varnelio {

// How GoogleTest prints a level (parameter lists, failures).
inline void PrintTo(SimdLevel level, std::ostream* out) {
    *out << test::LevelName(level);
}

inline void PrintTo(SumRoute route, std::ostream* out) {
    *out << (route == SumRoute::Float ? "Float" : route == SumRoute::Double ? "Double" : "Extended");
}

} // namespace varnelio

namespace varnelio::test {

inline const SimdLevel kEveryLevel[] = {SimdLevel::Scalar, SimdLevel::Avx2, SimdLevel::Avx512};

// Why a test at this level is skipped, or "" when this processor runs it.
inline std::string LackedLevel(SimdLevel level) {
    return level > DetectSimdLevel()
               ? std::string("this processor has no ") + LevelName(level) + " instructions"
               : "";
}

// Tests run at every vector level.
class AtEveryLevel : public ::testing::TestWithParam<SimdLevel> {
protected:
    void SetUp() override {
        if (const std::string lacked = LackedLevel(GetParam()); !lacked.empty()) {
            GTEST_SKIP() << lacked;
        }
    }
};

inline std::string LevelParamName(const ::testing::TestParamInfo<SimdLevel>& info) {
    return LevelName(info.param);
}

struct NamedResampler {
    std::string name;
    bool reference = false;
    SimdLevel level = SimdLevel::Scalar;
    int threads = 1;

    void Run(TBitmap& source, TBitmap& destination, TKernelFunc kernel, float radius) const {
        if (reference) {
            ResampleBitmapReference(source, destination, kernel, radius);
        } else {
            ResampleBitmap(source, destination, kernel, radius, ResampleOptions{threads, level});
        }
    }
};

// How GoogleTest names the parameter in test lists.
inline void PrintTo(const NamedResampler& resampler, std::ostream* out) {
    *out << resampler.name;
}

inline std::vector<NamedResampler> AllResamplers() {
    std::vector<NamedResampler> all = {{"Reference", true}};
    for (SimdLevel level : kEveryLevel) {
        for (int threads : {1, 2}) {
            all.push_back(
                {LevelName(level) + std::string("Threads") + std::to_string(threads), false, level, threads});
        }
    }
    return all;
}

} // namespace varnelio::test
