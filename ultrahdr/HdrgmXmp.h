#pragma once
// The hdrgm XMP of an Ultra HDR JPEG: in the primary image, the hdrgm version and the container's
// directory of images (Primary, GainMap); in the gain map image, what the map means
// (GainMapValues). Read with expat, so that any well-formed spelling of the packet (attributes or
// elements, any prefix, arrays as rdf:Seq) reads the same; written with the properties Android
// writes, on one line without an xpacket wrapper, as every byte counts in a small web version.
//
//   HdrgmDescription d = ReadHdrgmXmp(packet);     // the XMP segment's text, after its identifier
//   if (d.values) { ... }                          // the gain map image's values
//   std::string primary = PrimaryXmp(gainMapBytes), map = GainMapXmp(values);

#include "ultrahdr/GainMapValues.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace varnelio {

inline constexpr std::string_view kHdrgmNamespace = "http://ns.adobe.com/hdr-gain-map/1.0/";
// The one version of the hdrgm properties.
inline constexpr std::string_view kHdrgmVersion = "1.0";

struct HdrgmDescription {
    bool wellFormed = false; // whether the packet is XML at all
    std::string version;     // hdrgm:Version; empty when absent
    // The container directory's images, each by its Item:Semantic ("Primary", "GainMap"), in order.
    std::vector<std::string> directory;
    // The gain map's values when the packet gives them (GainMapMax and HDRCapacityMax at least)
    // and every one reads.
    std::optional<GainMapValues> values;
    // Why values is null although the packet has hdrgm values, in French for the photo's line.
    std::string problem;
};

HdrgmDescription ReadHdrgmXmp(std::span<const std::uint8_t> packet);

// The primary image's packet: the version and a directory of the primary and a gain map of these
// many bytes.
std::string PrimaryXmp(std::size_t gainMapBytes);
// The gain map image's packet: the version and every value, scalars for one channel, rdf:Seq of
// three for three; numbers in their shortest decimal form (no exponent) that reads back to the same
// double.
std::string GainMapXmp(const GainMapValues& values);

} // namespace varnelio
