/*
 * Walks the marker segments of a JPEG from its start-of-image marker, to list its application
 * segments or to put new ones in. Listing goes through a ByteSource and reads only markers and
 * lengths; ReadPayload and HasIdentifier then fetch the bytes of a listed segment from the same
 * source. Insertion works on a JPEG held in memory and builds a new one. A malformed segment ends
 * a walk quietly, whereas a missing start marker gives null when listing and an exception when
 * inserting.
 */
#include "ultrahdr/JpegSegments.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cstring>

namespace varnelio {

namespace {

constexpr std::uint8_t kSoi = 0xD8;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;

bool IsApplication(std::uint8_t marker) {
    return marker >= 0xE0 && marker <= 0xEF;
}

// Markers that stand alone, without a length.
bool StandsAlone(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

bool StartsImage(const ByteSource& source, std::uint64_t at) {
    std::uint8_t soi[2];
    return source.Read(at, soi) && soi[0] == 0xFF && soi[1] == kSoi;
}

} // namespace

bool SpanSource::Read(std::uint64_t offset, std::span<std::uint8_t> into) const {
    // The offset is tested first so that the subtraction cannot wrap. With 10 bytes, reading 3
    // from offset 8 fails, as 3 is more than the 2 left.
    if (offset > bytes_.size() || into.size() > bytes_.size() - offset) {
        return false;
    }
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
    return true;
}

// Null means that no image starts there. Damage further on only cuts the list short, and what was
// found before it is still returned. Offsets in the list count from the start of the source, not
// of the image.
std::optional<std::vector<JpegSegment>> ReadApplicationSegments(const ByteSource& source,
                                                                std::uint64_t start) {
    if (!StartsImage(source, start)) {
        return std::nullopt;
    }
    std::vector<JpegSegment> segments;
    std::uint64_t at = start + 2;
    while (segments.size() < kMaxListedSegments) {
        std::uint8_t marker[2];
        if (!source.Read(at, marker) || marker[0] != 0xFF) {
            break;
        }
        if (marker[1] == 0xFF) { // a fill byte before the marker
            // One byte only: in FF FF E1, the second FF is the start of the real marker.
            ++at;
            continue;
        }
        // Compressed data follows the start of scan, so the walk by lengths cannot go on.
        if (marker[1] == kSos || marker[1] == kEoi) {
            break;
        }
        if (StandsAlone(marker[1])) {
            at += 2;
            continue;
        }
        std::uint8_t length[2];
        if (!source.Read(at + 2, length)) {
            break;
        }
        // The length counts its own two bytes but not the marker. A length of 16 means a payload
        // of 14 bytes at + 4, and the next marker at + 18.
        const std::uint32_t size = (std::uint32_t{length[0]} << 8 | length[1]);
        if (size < 2 || at + 2 + size > source.Size()) {
            break;
        }
        if (IsApplication(marker[1])) {
            segments.push_back({marker[1], at + 4, size - 2});
        }
        at += 2 + size;
    }
    return segments;
}

std::optional<std::vector<std::uint8_t>> ReadPayload(const ByteSource& source, const JpegSegment& segment) {
    std::vector<std::uint8_t> payload(segment.size);
    if (!source.Read(segment.offset, payload)) {
        return std::nullopt;
    }
    return payload;
}

bool HasIdentifier(const ByteSource& source, const JpegSegment& segment, std::string_view identifier) {
    // Spares a read, and keeps the comparison from running into the next segment.
    if (segment.size < identifier.size()) {
        return false;
    }
    std::vector<std::uint8_t> head(identifier.size());
    return source.Read(segment.offset, head) && std::memcmp(head.data(), identifier.data(), head.size()) == 0;
}

std::size_t SegmentInsertionPoint(std::span<const std::uint8_t> jpeg) {
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != kSoi) {
        throw Exception("Flux JPEG incorrect : pas de marqueur de début d'image");
    }
    std::size_t at = 2;
    // Skips the leading APP0 and APP1 segments, so that new ones come after them. An APP0 of
    // length 16 right after the start marker moves the point from 2 to 20. A segment that runs
    // past the end is not skipped.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && (jpeg[at + 1] == 0xE0 || jpeg[at + 1] == kApp1)) {
        const std::size_t size = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        if (size < 2 || at + 2 + size > jpeg.size()) {
            break;
        }
        at += 2 + size;
    }
    return at;
}

std::vector<std::uint8_t> AddSegments(std::span<const std::uint8_t> jpeg,
                                      std::span<const NewSegment> segments) {
    const std::size_t at = SegmentInsertionPoint(jpeg);
    std::size_t added = 0;
    for (const NewSegment& segment : segments) {
        // The length field has 16 bits and counts itself, so a larger payload could not be
        // described. All sizes are checked before any output is built.
        if (segment.payload.size() > kMaxSegmentPayload) {
            throw Exception("Segment JPEG trop grand : " + std::to_string(segment.payload.size()) +
                            " octets");
        }
        added += 4 + segment.payload.size();
    }
    std::vector<std::uint8_t> out;
    out.reserve(jpeg.size() + added);
    out.insert(out.end(), jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
    for (const NewSegment& segment : segments) {
        // A payload of 300 bytes gives 302, written as 0x01 0x2E. The new segments keep the order
        // they were given in.
        const std::size_t length = segment.payload.size() + 2;
        out.push_back(0xFF);
        out.push_back(segment.marker);
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(length & 0xFF));
        out.insert(out.end(), segment.payload.begin(), segment.payload.end());
    }
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return out;
}

} // namespace varnelio
