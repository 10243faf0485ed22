#pragma once
// The fast horizontal pass: source rows filtered to the destination width, byte for byte as the
// reference resampler does it (see ExactSum.h for why the double arithmetic is exact). Rows are
// taken four (AVX2) or eight (AVX-512) at a time, one vector lane per row, so every lane shares
// the same tap list.
//
//   HorizontalPass pass(plan, sourceWidth);
//   pass.Run(rows, out, count);   // any number of rows; out rows hold plan.Size() pixels
//
// One object per thread: it keeps a scratch buffer.

#include "AxisPlan.h"
#include "SimdLevel.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace varnelio {

// A growable buffer of doubles aligned for 512-bit loads; its content is not kept on growth.
class AlignedDoubles {
public:
    void Reserve(std::size_t count) {
        if (count > capacity_) {
            data_.reset(
                static_cast<double*>(std::aligned_alloc(64, (count * sizeof(double) + 63) / 64 * 64)));
            if (!data_) {
                throw std::bad_alloc();
            }
            capacity_ = count;
        }
    }
    double* Data() { return data_.get(); }

private:
    struct Free {
        void operator()(double* p) const noexcept { std::free(p); }
    };
    std::unique_ptr<double, Free> data_;
    std::size_t capacity_ = 0;
};

class HorizontalPass {
public:
    HorizontalPass(const AxisPlan& plan, int sourceWidth, SimdLevel level = DefaultSimdLevel());

    void Run(const std::uint8_t* const* rows, std::uint8_t* const* out, int count);

private:
    void RunScalar(const std::uint8_t* row, std::uint8_t* out) const;

    const AxisPlan& plan_;
    int sourceWidth_;
    SimdLevel level_;
    std::vector<std::uint32_t> words_; // four rows side by side, a byte each
    std::vector<std::uint64_t> quads_; // eight rows side by side
    AlignedDoubles widened_;
};

// Shared by the vector kernels: the exact sums of one pixel, for lanes flagged as midpoints.
void ExactPixel(const TTapList& list, const std::uint8_t* row, std::uint8_t* out);

} // namespace varnelio
