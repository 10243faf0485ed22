/*
 * Assembles the file in an order set by what depends on what. The gain map is tagged first, since
 * its final size goes into the primary's XMP; that XMP's size then fixes where the MPF index lies
 * and where the primary ends. Only then can the real index be written, the segments be added and
 * the gain map be appended.
 */
#include "ultrahdr/UltraHdrWriter.h"

#include "platform/core/Exceptions.h"
#include "ultrahdr/HdrgmXmp.h"
#include "ultrahdr/JpegSegments.h"
#include "ultrahdr/MpfDirectory.h"

#include <limits>
#include <string>

namespace varnelio {

namespace {

// The identifier's view has an explicit length, so its closing zero byte is copied along.
std::vector<std::uint8_t> XmpPayload(const std::string& packet) {
    const std::string payload = std::string(kXmpIdentifier) + packet;
    return {payload.begin(), payload.end()};
}

std::vector<std::uint8_t> TaggedGainMap(std::span<const std::uint8_t> gainMap, const GainMapValues& values) {
    const std::vector<std::uint8_t> xmp = XmpPayload(GainMapXmp(values));
    // NewSegment only views its payload, so `xmp` must outlive the AddSegments call.
    const NewSegment segments[] = {{kApp1, xmp}};
    return AddSegments(gainMap, segments);
}

} // namespace

std::vector<std::uint8_t> WriteUltraHdr(std::span<const std::uint8_t> primary,
                                        std::span<const std::uint8_t> gainMap, const GainMapValues& values) {
    const std::vector<std::uint8_t> map = TaggedGainMap(gainMap, values);
    const std::vector<std::uint8_t> xmp = XmpPayload(PrimaryXmp(map.size()));
    // The index's size does not depend on the numbers in it: laid out once to know where the
    // primary ends, then with them.
    const MpfImage unknown[] = {{kMpfPrimaryImage, 0, 0}, {0, 0, 0}};
    const std::size_t mpfSize = MpfPayload(unknown).size();
    const std::size_t insertedAt = SegmentInsertionPoint(primary);
    // Each added segment costs four bytes more than its payload: a two-byte marker and a two-byte
    // length.
    const std::uint64_t primarySize = primary.size() + (4 + xmp.size()) + (4 + mpfSize);
    // The index's TIFF header: after the XMP segment, the MPF segment's marker, length and "MPF\0".
    const std::uint64_t tiffHeader = insertedAt + (4 + xmp.size()) + 4 + kMpfTiffHeaderStart;
    // With the sum within 32 bits, none of the casts below can lose anything.
    if (primarySize + map.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw Exception("Fichier Ultra HDR trop grand pour son répertoire MPF");
    }
    // With a primary of 10000 bytes, insertion at 20, an XMP payload of 500 and an index of 86,
    // the primary grows to 10594, the TIFF header lies at 532 and the offset is 10062; 532 + 10062
    // leads back to 10594, where the gain map starts.
    const MpfImage images[] = {
        {kMpfPrimaryImage, static_cast<std::uint32_t>(primarySize), 0},
        {0, static_cast<std::uint32_t>(map.size()), static_cast<std::uint32_t>(primarySize - tiffHeader)},
    };
    const std::vector<std::uint8_t> mpf = MpfPayload(images);
    // XMP before MPF: `tiffHeader` was worked out for this order.
    const NewSegment segments[] = {{kApp1, xmp}, {kApp2, mpf}};
    std::vector<std::uint8_t> file = AddSegments(primary, segments);
    file.insert(file.end(), map.begin(), map.end());
    return file;
}

} // namespace varnelio
