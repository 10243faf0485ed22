#pragma once
// The highest JPEG quality whose file fits in a size budget: the picture is encoded again at
// other qualities, never resampled again.
//
//   FittedJpeg fit = EncodeWithinBudget(40 * 1024, 25, [&](int q) { return Encode(picture, q); });
//   fit.quality;   // the quality of fit.bytes, at most 25
//
// File sizes grow with the quality (finer quantisation tables give larger coefficients), so
// the search halves the range of qualities at each step: at most eight encodings. Qualities 0 and
// 1 give the same file, so a file that quality 1 does not fit in fails.

#include "Exceptions.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace varnelio {

struct FittedJpeg {
    std::vector<std::uint8_t> bytes;
    int quality = 0;
};

// Raised when not even quality 0 fits; the message gives the budget and the smallest size.
class ESizeBudget : public Exception {
public:
    ESizeBudget(std::uint64_t budget, std::uint64_t smallest);
};

FittedJpeg EncodeWithinBudget(std::uint64_t budget, int maxQuality,
                              const std::function<std::vector<std::uint8_t>(int quality)>& encode);

} // namespace varnelio
