#pragma once
// What a gain map means: how its samples become a gain in light, and for which displays. The
// names and defaults are those of the hdrgm XMP properties (Adobe's gain map description, which
// Android's Ultra HDR JPEG uses); gains, capacities and map bounds are base 2 logarithms.
//
//   GainMapValues values;                // one channel, the defaults
//   values.gainMapMax = {6.64386, ...};  // the highest gain the map holds: 2^6.64 times brighter
//   values.hdrCapacityMax = 6.64386;     // the display headroom at which all of it is applied

#include <array>

namespace varnelio {

struct GainMapValues {
    // 1: every value holds for the three colours and the map is grey (the first of each triple
    // is the value); 3: one value per colour, red, green, blue.
    int channels = 1;
    std::array<double, 3> gainMapMin{0, 0, 0};
    std::array<double, 3> gainMapMax{1, 1, 1};
    std::array<double, 3> gamma{1, 1, 1};
    std::array<double, 3> offsetSdr{1.0 / 64, 1.0 / 64, 1.0 / 64};
    std::array<double, 3> offsetHdr{1.0 / 64, 1.0 / 64, 1.0 / 64};
    double hdrCapacityMin = 0;
    double hdrCapacityMax = 1;
    bool baseRenditionIsHdr = false;

    bool operator==(const GainMapValues&) const = default;
};

} // namespace varnelio
