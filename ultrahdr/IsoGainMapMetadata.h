#pragma once
// Gain map metadata in ISO 21496-1's binary form, as a JPEG's APP2 "urn:iso:std:iso:ts:21496:-1"
// segment and a HEIF file's tmap item carry it, turned into the hdrgm values it amounts to: the
// base image's headroom is HDRCapacityMin, the alternate image's HDRCapacityMax, the base offset
// OffsetSDR and the alternate offset OffsetHDR (all numbers are fractions there).
//
//   IsoGainMap iso = ReadIsoGainMap(payload);      // after the identifier (JPEG), after the
//   if (iso.values) ...                            // version byte (tmap)

#include "ultrahdr/GainMapValues.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace varnelio {

struct IsoGainMap {
    bool versionOnly = false;            // a primary image's segment: the versions and nothing else
    std::optional<GainMapValues> values; // when the metadata is whole, readable and of a base
                                         // image that is the standard one
    std::string problem;                 // why values is null, in French (empty for versionOnly)
};

IsoGainMap ReadIsoGainMap(std::span<const std::uint8_t> metadata);

} // namespace varnelio
