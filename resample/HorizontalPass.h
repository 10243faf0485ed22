#pragma once
// The fast horizontal pass: source rows filtered to the destination width, byte for byte as the
// reference resampler does it (see ExactSum.h and AxisPlan.h for why each route is exact).
// Sixteen rows go through at once, one vector lane per row, so that every lane shares the same
// weights: a chunk of source pixels is widened to floats once (a small window that stays in the
// first-level cache), the destination pixels that read it are summed, four at a time, and the
// bytes are turned back into rows at the end.
//
//   HorizontalPass pass(plan, sourceWidth);
//   pass.Run(rows, out, count);   // any number of rows; out rows hold plan.Size() pixels
//
// One object per thread: it keeps its window and staging buffers.

#include "AxisPlan.h"
#include "SimdLevel.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace varnelio {

// A buffer aligned for 512-bit loads; its content is not kept when it grows.
template <typename T> class AlignedBuffer {
public:
    T* Reserve(std::size_t count) {
        if (count > capacity_) {
            data_.reset(static_cast<T*>(std::aligned_alloc(64, (count * sizeof(T) + 63) / 64 * 64)));
            if (!data_) {
                throw std::bad_alloc();
            }
            capacity_ = count;
        }
        return data_.get();
    }

private:
    struct Free {
        void operator()(T* p) const noexcept { std::free(p); }
    };
    std::unique_ptr<T, Free> data_;
    std::size_t capacity_ = 0;
};

// Rows filtered together, one per lane.
inline constexpr int kLanes = 16;
// Pixels a window holds beyond its size, for a widening block that runs past the window's end.
inline constexpr int kWindowSlack = 22;

// What the vector kernels need for one batch of at most kLanes rows.
struct HorizontalBatch {
    const AxisPlan& plan;
    const std::vector<AxisPlan::Chunk>& chunks;
    int sourceWidth;
    int windowPixels;                 // source pixels the window holds
    float* window;                    // kLanes floats per source byte of the window's pixels
    std::uint8_t* staging;            // kLanes bytes per destination value
    const std::uint8_t* rows[kLanes]; // the last real row repeated past `count`
    int count;
};

class HorizontalPass {
public:
    HorizontalPass(const AxisPlan& plan, int sourceWidth, SimdLevel level = DefaultSimdLevel());

    void Run(const std::uint8_t* const* rows, std::uint8_t* const* out, int count);

private:
    const AxisPlan& plan_;
    int sourceWidth_;
    SimdLevel level_;
    std::vector<AxisPlan::Chunk> chunks_;
    int windowPixels_ = 0;
    AlignedBuffer<float> window_;
    AlignedBuffer<std::uint8_t> staging_;
};

// One destination pixel of one row on its list's own route, without vectors.
void ScalarPixel(const AxisPlan& plan, int i, const std::uint8_t* row, std::uint8_t* out);

} // namespace varnelio
