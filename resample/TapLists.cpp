#include "resample/TapLists.h"

#include "platform/core/FloatingPointModes.h"
#include "resample/ExtendedMath.h"
#include "resample/TapListSize.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace varnelio {

// Maps the first and last pixels of both sides onto each other: 4 to 7 pixels gives 6/3 = 2, and
// destination pixel 6 lands on source 3. A source of 1 would divide by zero, hence its own rule.
float AxisScale(int destination, int source) {
    if (source == 1) {
        return single(static_cast<Extended>(destination) / source);
    }
    return single(static_cast<Extended>(destination - 1) / (source - 1));
}

int TapCapacity(float scale, float radius) {
    if (scale >= 1) {
        return static_cast<int>(static_cast<Extended>(radius) * 2 + 1);
    }
    const Extended reach = single(static_cast<Extended>(radius) / scale);
    return static_cast<int>(reach * 2 + 1);
}

std::int64_t MaxTapsPerList(int destination, int source, float radius) {
    if (destination == 1 && source >= 2) {
        return source; // one list holding the whole axis
    }
    // The visited range may exceed the nominal capacity by up to two indices.
    return std::int64_t{TapCapacity(AxisScale(destination, source), radius)} + 2;
}

namespace {

// With 4 source pixels, -1 and -2 become 1 and 2, while 4 and 5 become 3 and 2: the left edge
// pixel is not repeated, the right one is. The clamp catches what is still outside on very short
// axes, such as -2 with a source of 1.
std::int32_t Reflect(std::int64_t j, int source) {
    std::int64_t index = j;
    if (j < 0) {
        index = -j;
    } else if (j >= source) {
        index = 2 * static_cast<std::int64_t>(source) - 1 - j;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(index, 0, source - 1));
}

struct AxisGeometry {
    bool reducing;
    float reach;  // R when enlarging
    float spread; // 1 when enlarging
    int capacity;
};

// When reducing, the kernel is stretched over more source pixels: scale 0.5 with radius 2 gives
// reach 4, spread 2 and capacity 9.
AxisGeometry GeometryFor(float scale, float radius) {
    if (scale >= 1) {
        return {false, radius, 1.0f, TapCapacity(scale, radius)};
    }
    const float reach = single(static_cast<Extended>(radius) / scale);
    const float spread = single(1 / static_cast<Extended>(scale));
    return {true, reach, spread, TapCapacity(scale, radius)};
}

TTapList BuildList(float centre, const AxisGeometry& axis, int source, TKernelFunc kernel) {
    const Extended c = centre;
    // With reach 4, a centre of 10 visits 6 to 14, which is 9 indices, but 10.5 visits 6 to 15,
    // one more than the capacity of 9.
    const auto left = static_cast<std::int64_t>(std::floor(c - axis.reach));
    const auto right = static_cast<std::int64_t>(std::ceil(c + axis.reach));
    TTapList list;
    // The visited range may exceed the nominal capacity by up to two indices.
    list.Taps.resize(static_cast<std::size_t>(std::max<std::int64_t>(axis.capacity, right - left + 1)));
    for (std::int64_t j = left; j <= right; ++j) {
        float w;
        if (axis.reducing) {
            const Extended spread = axis.spread;
            // Dividing the weight by the spread makes up for the larger number of pixels that take
            // part. The list is not rescaled afterwards to sum to exactly 1.
            w = single(kernel(single((c - static_cast<Extended>(j)) / spread)) / spread);
        } else {
            w = kernel(single(c - static_cast<Extended>(j)));
        }
        // Zero weights are dropped, so just the first Count taps are valid. Folded indices may
        // occur twice and stay separate, in visiting order, since merging or reordering them could
        // change how the sums round.
        if (w != 0) {
            list.Taps[static_cast<std::size_t>(list.Count++)] = {Reflect(j, source), w};
        }
    }
    return list;
}

} // namespace

void RequireExactArithmetic() {
    // The thread may have been started by the system at a lower precision (Windows' 53 bits); a
    // rounding mode its owner set is refused below.
    UseExtendedPrecision();
    if (!ExactArithmeticInForce()) {
        throw std::runtime_error("the floating-point modes were changed: the resampler needs rounding to "
                                 "nearest and 64-bit extended precision");
    }
}

std::vector<TTapList> BuildTapLists(int destination, int source, float scale, TKernelFunc kernel,
                                    float radius) {
    RequireExactArithmetic();
    std::vector<TTapList> lists;
    if (destination <= 0 || source <= 0) {
        return lists;
    }
    lists.reserve(static_cast<std::size_t>(destination));
    if (destination == 1 && source >= 2) {
        // The scale rule gives 0 here; one pixel stands for the whole axis, so it is its mean.
        TTapList mean;
        mean.Taps.resize(static_cast<std::size_t>(source));
        // A source of 4 gives four weights of 0.25. Returning here also keeps a scale of 0 out of
        // the divisions below.
        const float weight = single(1 / static_cast<Extended>(source));
        for (int j = 0; j < source; ++j) {
            mean.Taps[static_cast<std::size_t>(mean.Count++)] = {j, weight};
        }
        lists.push_back(std::move(mean));
        return lists;
    }
    const AxisGeometry axis = GeometryFor(scale, radius);
    for (int i = 0; i < destination; ++i) {
        // Each centre is computed from i rather than by adding a step, so rounding errors do not
        // build up along the axis. At scale 2, pixel 3 is centred on 1.5.
        lists.push_back(BuildList(single(static_cast<Extended>(i) / scale), axis, source, kernel));
    }
    return lists;
}

} // namespace varnelio
