#pragma once
// Writes an Ultra HDR JPEG: a primary JPEG and a gain map JPEG made into one file, the primary
// tagged with the hdrgm version, the container directory and an MPF index of both images, the
// gain map with its hdrgm values. Both JPEGs keep their own bytes otherwise: taking the added
// segments out of the primary gives it back as it was encoded.
//
//   std::vector<std::uint8_t> file = WriteUltraHdr(primary, gainMap, values);
//   ReadUltraHdr(SpanSource(file)).gainMap.jpeg;   // the gain map JPEG with its XMP segment

#include "ultrahdr/GainMapValues.h"

#include <cstdint>
#include <span>
#include <vector>

namespace varnelio {

// Exception when either is no JPEG or the file would pass the 4 GiB the MPF index can count.
std::vector<std::uint8_t> WriteUltraHdr(std::span<const std::uint8_t> primary,
                                        std::span<const std::uint8_t> gainMap, const GainMapValues& values);

} // namespace varnelio
