#pragma once
// The highest quality whose file fits in a size budget: the picture is encoded again at other
// qualities, never resampled again.
//
//   FittedJpeg fit = EncodeWithinBudget(40 * 1024, 1, 25, [&](int q) { return Encode(picture, q); });
//   fit.quality;   // the quality of fit.bytes, at most 25
//
// File sizes grow with the quality (finer quantisation gives larger coefficients), so the search
// halves the range of qualities at each step: at most eight encodings. Below the format's lowest
// quality the files are the same (JPEG's 0 and 1), so a file that the lowest does not fit in fails.

#include "platform/core/Exceptions.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace varnelio {

struct FittedJpeg {
    std::vector<std::uint8_t> bytes;
    int quality = 0;
};

// Raised when not even quality 0 fits; the message gives the budget and the smallest size, and the
// part the camera data takes of it.
class ESizeBudget : public Exception {
public:
    ESizeBudget(std::uint64_t budget, std::uint64_t smallest, std::uint64_t cameraData = 0);
    using Exception::Exception;
};

// Fails at once (ESizeBudget) when the budget is below `atLeast`, the size no encoding can go
// under (OutputFormat::smallestBytes): a budget that cannot be met costs no encoding.
FittedJpeg EncodeWithinBudget(std::uint64_t budget, int lowestQuality, int maxQuality,
                              const std::function<std::vector<std::uint8_t>(int quality)>& encode,
                              std::uint64_t atLeast = 0, std::uint64_t cameraData = 0);

} // namespace varnelio
