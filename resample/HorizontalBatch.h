#pragma once
// One batch of rows as the horizontal pass hands it to its vector kernels (PassKernels.h), and the
// buffers it keeps for them.

#include "platform/core/AlignedMemory.h"
#include "resample/AxisPlan.h"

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
            data_.reset(static_cast<T*>(AllocateAligned(64, (count * sizeof(T) + 63) / 64 * 64)));
            if (!data_) {
                throw std::bad_alloc();
            }
            capacity_ = count;
        }
        return data_.get();
    }

private:
    struct Free {
        void operator()(T* p) const noexcept { FreeAligned(p); }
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

} // namespace varnelio
