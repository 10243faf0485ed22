#pragma once
// How different a picture looks from a reference, as Butteraugli (libjxl) measures it: 0 for the
// same picture, about 1 where a difference starts to be seen, more for more.
//
//   const PerceptualDistance distance(resampled);   // the reference
//   double d = distance.To(DecodeWebp(bytes));       // the same size as the reference
//
// The distance is Butteraugli's 3-norm over the picture, a mean that leans on the worst places;
// its max-norm is one pixel's worst, which jumps from one quality to the next. Both pictures are
// pf24bit sRGB. What the comparison derives from the reference is derived once
// (ButteraugliComparer.h). One comparison at a time; Exceptions: Exception for pictures of
// another size.

#include "metric/ButteraugliComparer.h"
#include "pipeline/WebExport.h"
#include "platform/core/TBitmap.h"

#include <cstdint>

namespace varnelio {

// Butteraugli measures nothing on a picture with a side under this (it says 0): no distance is
// known there.
inline constexpr int kMinMeasuredSide = 8;

class PerceptualDistance {
public:
    explicit PerceptualDistance(const TBitmap& reference);

    double To(const TBitmap& candidate) const { return comparer_.To(candidate); }

private:
    ButteraugliComparer comparer_;
};

// The memory one comparison of pictures of this size touches, as counted by its page faults: what
// is worth making ready before the first one.
std::int64_t PerceptualDistanceTouchedBytes(TSize picture);

// The memory one comparer of pictures of this size holds at its peak, its reference's planes and a
// comparison's, with room: what the estimates count and what a comparer keeps ready.
std::int64_t PerceptualDistanceBytes(TSize picture);

} // namespace varnelio
