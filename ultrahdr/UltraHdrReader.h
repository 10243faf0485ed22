#pragma once
// Finds the gain map of an Ultra HDR JPEG: the primary image's hdrgm XMP (or ISO 21496-1 segment)
// says the file has one, its MPF index says where the gain map's JPEG starts and how long it is,
// and the gain map's own XMP (or ISO 21496-1 segment) what it means. Only the header segments
// and the gain map's bytes are read, wherever the file lies.
//
//   UltraHdrReading hdr = ReadUltraHdr(source);
//   switch (hdr.outcome) { case UltraHdrOutcome::GainMap: decode(hdr.gainMap.jpeg) ... }
//
// Nothing here throws on what a file holds: a gain map that cannot be used is an outcome with its
// reason, and the photo converts without it.

#include "ultrahdr/ByteSource.h"
#include "ultrahdr/GainMapValues.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnelio {

enum class UltraHdrOutcome {
    None,     // no gain map announced: an ordinary JPEG
    GainMap,  // found and described
    Unusable, // announced, but missing, damaged or of a variant not handled
};

struct UltraHdrGainMap {
    std::vector<std::uint8_t> jpeg; // the gain map's own JPEG, start to end of image
    GainMapValues values;
};

struct UltraHdrReading {
    UltraHdrOutcome outcome = UltraHdrOutcome::None;
    UltraHdrGainMap gainMap;
    std::string problem; // Unusable: why, in French
};

// A gain map's JPEG larger than this is not read (the photos' own are a few hundred kilobytes).
inline constexpr std::uint64_t kMaxGainMapJpegBytes = std::uint64_t{64} << 20;

UltraHdrReading ReadUltraHdr(const ByteSource& file);

} // namespace varnelio
