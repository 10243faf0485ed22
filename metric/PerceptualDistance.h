#pragma once
// How different a picture looks from a reference, as Butteraugli (libjxl) measures it: 0 for the
// same picture, about 1 where a difference starts to be seen, more for more.
//
//   const PerceptualDistance distance(resampled, 2);   // the reference, on two threads
//   double d = distance.To(DecodeWebp(bytes));          // the same size as the reference
//
// The distance is Butteraugli's 3-norm over the picture, a mean that leans on the worst places;
// its max-norm is one pixel's worst, which jumps from one quality to the next. Both pictures are
// pf24bit sRGB. Exceptions: Exception when the library cannot compare them.

#include "platform/core/TBitmap.h"
#include "platform/core/TSize.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace varnelio {

class PerceptualDistance {
public:
    PerceptualDistance(const TBitmap& reference, int threads);
    ~PerceptualDistance();
    PerceptualDistance(const PerceptualDistance&) = delete;
    PerceptualDistance& operator=(const PerceptualDistance&) = delete;

    double To(const TBitmap& candidate) const;

private:
    struct Library;
    std::unique_ptr<Library> library_;
    int width_;
    int height_;
    std::vector<std::uint8_t> reference_; // red, green, blue
};

// Opens libjxl and runs a comparison of a small picture, so that the first real one finds the
// library ready; nothing happens where the library cannot be opened (the comparison says why).
void WarmUpPerceptualDistance() noexcept;

// The memory one comparison of pictures of this size touches, as counted by its page faults: what
// is worth making ready before the first one.
std::int64_t PerceptualDistanceTouchedBytes(TSize picture);

// The memory one comparison of pictures of this size holds at its peak, with room: what the
// estimates count and what a comparer keeps ready.
std::int64_t PerceptualDistanceBytes(TSize picture);

} // namespace varnelio
