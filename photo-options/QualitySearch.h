#pragma once
// The lowest quality whose encoding looks within a distance of the picture, within a size budget
// when there is one: the picture is encoded (and its encoding decoded and compared) again at other
// qualities, never resampled again.
//
//   FoundQuality found = SearchQuality({.maxBytes = 0, .maxDistance = 1.5}, 0, 100, encode, distanceOf);
//   found.quality;   // the lowest quality within 1.5, found.distance its distance
//
// With both targets the stricter wins: the budget first gives the highest quality that fits (at
// most `maxQuality`), then the distance picks the lowest quality up to that one that looks close
// enough; when none does, the budget's. Distances fall as the quality rises, and on a logarithmic
// scale nearly in a straight line, so the search starts where the format's typical photo reaches
// the distance and interpolates there rather than halving: two to four comparisons, the last two
// the qualities on either side of the answer.

#include "photo-options/SizeBudget.h"
#include "pipeline/OutputFormat.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace varnelio {

struct QualityTargets {
    std::uint64_t maxBytes = 0;               // 0: no budget
    double maxDistance = 0;                   // 0: no distance
    std::uint64_t atLeast = 0;                // the size no encoding goes under (EncodeWithinBudget)
    std::uint64_t cameraData = 0;             // of the bytes, the camera data's, for the budget's message
    std::span<const QualityDistance> typical; // the output format's typicalDistances; empty: JPEG's
};

struct FoundQuality {
    std::vector<std::uint8_t> bytes;
    int quality = 0;
    double distance = -1; // of the bytes; -1 when not measured
};

using QualityEncoder = std::function<std::vector<std::uint8_t>(int quality)>;
using DistanceOf = std::function<double(const std::vector<std::uint8_t>& bytes)>;

// Several qualities encoded and measured at once: each one's bytes and distance, in their order.
struct MeasuredQuality {
    std::vector<std::uint8_t> bytes;
    double distance = 0;
};
using QualitiesMeasure = std::function<std::vector<MeasuredQuality>(std::span<const int> qualities)>;

// With `measureAtOnce` the distance search measures, beside each quality it asks for that is not
// measured yet, up to `atOnce` - 1 others around it that it may ask for next (inside the range it
// still searches), so that its next steps find them measured. It takes the same steps and gives
// the same answer as one quality at a time, in fewer rounds of measurements.
//
// Exceptions: ESizeBudget when not even the lowest quality fits, the encoder's and the distance's.
FoundQuality SearchQuality(const QualityTargets& targets, int lowestQuality, int maxQuality,
                           const QualityEncoder& encode, const DistanceOf& distanceOf,
                           const QualitiesMeasure& measureAtOnce = nullptr, int atOnce = 1);

} // namespace varnelio
