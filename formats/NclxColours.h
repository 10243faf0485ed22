#pragma once
// What the numbers of a HEIF or AVIF colour box ("nclx": primaries and tone curve) say of a
// picture's colours: the description --srgb converts from or, for a deep picture with an HDR tone
// curve (PQ, HLG), the conversion to an SDR picture while it is read.
//
//   NclxColours c = ColoursOfNclx(transfer, primaries, bits);
//   if (c.hdr) ... else metadata.colours = c.colours;

#include "formats/HdrToSdr.h"
#include "pipeline/PhotoReader.h"

#include <array>
#include <optional>

namespace varnelio {

struct NclxColours {
    ColourDescription colours;   // Curve::Srgb with an HDR picture: what HdrToSdr gives
    std::optional<HdrToSdr> hdr; // set for a deep picture with an HDR tone curve
};

// `transfer`: the tone curve's number (ITU-T H.273); `primaries`: red, green, blue and white x
// and y, none when the file leaves them unspecified (sRGB's are taken); `bits`: the samples' depth.
NclxColours ColoursOfNclx(int transfer, const std::optional<std::array<double, 8>>& primaries, int bits);

} // namespace varnelio
