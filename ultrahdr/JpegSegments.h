#pragma once
// The marker segments of a JPEG's header, read where they lie, and segments added to a JPEG in
// memory. Only the application segments (APP0 to APP15) are listed: they are where containers and
// metadata live.
//
//   std::optional<std::vector<JpegSegment>> segments = ReadApplicationSegments(source);
//   for (const JpegSegment& s : *segments) if (s.marker == kApp1) ...ReadPayload(source, s)...
//   std::vector<std::uint8_t> tagged = AddSegments(jpeg, {{kApp1, xmp}});

#include "ultrahdr/ByteSource.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace varnelio {

inline constexpr std::uint8_t kApp1 = 0xE1;
inline constexpr std::uint8_t kApp2 = 0xE2;
// The most payload one segment holds: its length field counts itself.
inline constexpr std::size_t kMaxSegmentPayload = 65533;

// Segments that name their kind by a text ended by a zero byte, which the payload starts with.
inline constexpr std::string_view kXmpIdentifier{"http://ns.adobe.com/xap/1.0/\0", 29};
inline constexpr std::string_view kMpfIdentifier{"MPF\0", 4};
inline constexpr std::string_view kIsoGainMapIdentifier{"urn:iso:std:iso:ts:21496:-1\0", 28};

struct JpegSegment {
    std::uint8_t marker = 0;
    std::uint64_t offset = 0; // of the payload, just after the length field
    std::uint32_t size = 0;   // of the payload
};

// The application segments from the start-of-image marker at `start` to the first scan (or the
// end of the image, or the first bytes that are no segment: a damaged header is read as far as it
// goes). Null when there is no start-of-image marker at `start`. At most kMaxListedSegments are
// listed; a header with more ends there.
inline constexpr std::size_t kMaxListedSegments = 1024;
std::optional<std::vector<JpegSegment>> ReadApplicationSegments(const ByteSource& source,
                                                                std::uint64_t start = 0);

// The segment's payload; null when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadPayload(const ByteSource& source, const JpegSegment& segment);
// Whether the payload starts with the identifier.
bool HasIdentifier(const ByteSource& source, const JpegSegment& segment, std::string_view identifier);

struct NewSegment {
    std::uint8_t marker = 0;
    std::span<const std::uint8_t> payload; // at most kMaxSegmentPayload bytes
};

// The JPEG with the segments added, in their order, after its leading JFIF and Exif segments
// (the APP0 and APP1 segments that follow its start-of-image marker): everything else keeps its
// bytes and order, so that taking the segments out gives the JPEG back. Exception for a payload
// too large or bytes that do not start a JPEG.
std::vector<std::uint8_t> AddSegments(std::span<const std::uint8_t> jpeg,
                                      std::span<const NewSegment> segments);
// Where AddSegments puts them: the offset just past the leading APP0 and APP1 segments.
std::size_t SegmentInsertionPoint(std::span<const std::uint8_t> jpeg);

} // namespace varnelio
