/*
 * Reads APP1 and APP2 segments as the library meets them in the header, copying the wanted ones
 * into the decompressor's memory and passing over the rest. Each handler reads the segment's
 * length and a short identifying head, then either keeps or skips the remainder, so the source
 * ends up exactly at the next marker. KeptMarkers, reached through client_data, carries what was
 * found from one handler call to the next. Its pointers die with the image pool, so Exif and
 * IccProfile must make their copies before decompression is finished, aborted or destroyed.
 */
#include "pipeline/JpegMetadataMarkers.h"

#include <algorithm>
#include <cstring>

#include <jerror.h>

namespace varnelio {

namespace {

constexpr JOCTET kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr JOCTET kIccId[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr unsigned kIccHeader = sizeof kIccId + 2; // then the chunk's number and the count

// The sources given to the library here never suspend: at the end of the data they give a fake
// end-of-image marker.
void Read(j_decompress_ptr cinfo, JOCTET* to, long count) {
    // A segment may span several source buffers, so this copies what is there and refills until
    // count is met.
    jpeg_source_mgr* source = cinfo->src;
    while (count > 0) {
        if (source->bytes_in_buffer == 0) {
            (*source->fill_input_buffer)(cinfo);
        }
        const long now = std::min(count, static_cast<long>(source->bytes_in_buffer));
        std::memcpy(to, source->next_input_byte, static_cast<std::size_t>(now));
        source->next_input_byte += now;
        source->bytes_in_buffer -= static_cast<std::size_t>(now);
        to += now;
        count -= now;
    }
}

void Skip(j_decompress_ptr cinfo, long count) {
    if (count > 0) {
        (*cinfo->src->skip_input_data)(cinfo, count);
    }
}

// The segment's length without its two length bytes.
long SegmentLength(j_decompress_ptr cinfo) {
    JOCTET bytes[2];
    Read(cinfo, bytes, 2);
    // Big-endian, and the length counts its own two bytes: 0x01 0x0A is 266, leaving 264 to read.
    // Less than 2 is impossible in a valid file.
    const long length = (bytes[0] << 8) + bytes[1];
    if (length < 2) {
        ERREXIT(cinfo, JERR_BAD_LENGTH);
    }
    return length - 2;
}

// The head has already been consumed from the source, so it is copied in first and only the rest
// is read. The length includes the head.
JOCTET* Keep(j_decompress_ptr cinfo, const JOCTET* head, long headLength, long length) {
    auto* kept = static_cast<JOCTET*>((*cinfo->mem->alloc_large)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, static_cast<std::size_t>(length)));
    std::memcpy(kept, head, static_cast<std::size_t>(headLength));
    Read(cinfo, kept + headLength, length - headLength);
    return kept;
}

boolean OnApp1(j_decompress_ptr cinfo) {
    auto* kept = static_cast<KeptMarkers*>(cinfo->client_data);
    const long length = SegmentLength(cinfo);
    JOCTET head[sizeof kExifId];
    const long headLength = std::min(length, static_cast<long>(sizeof head));
    Read(cinfo, head, headLength);
    // Only the first match is kept, and one with nothing after the identifier is skipped like a
    // foreign segment.
    if (kept->exif == nullptr && length > headLength && headLength == sizeof kExifId &&
        std::memcmp(head, kExifId, sizeof kExifId) == 0) {
        kept->exif = Keep(cinfo, head, headLength, length);
        kept->exifSize = static_cast<unsigned>(length);
        return TRUE;
    }
    Skip(cinfo, length - headLength);
    return TRUE;
}

boolean OnApp2(j_decompress_ptr cinfo) {
    auto* kept = static_cast<KeptMarkers*>(cinfo->client_data);
    const long length = SegmentLength(cinfo);
    JOCTET head[kIccHeader];
    const long headLength = std::min(length, static_cast<long>(sizeof head));
    Read(cinfo, head, headLength);
    const long data = length - headLength;
    // A segment shorter than the 14-byte head, or with another identifier, is skipped and leaves
    // the profile's state alone.
    if (headLength == kIccHeader && std::memcmp(head, kIccId, sizeof kIccId) == 0 && !kept->iccBroken) {
        const int number = head[sizeof kIccId];
        const int count = head[sizeof kIccId + 1];
        const bool fits = kept->iccBytes + data <= kMaxIccProfileBytes;
        // Refuses a number outside 1 to count, a count that differs from earlier chunks, a
        // repeated number and a total over the budget, all before memory is taken. The number
        // comes from one byte, so it stays within the 256-entry arrays.
        if (number < 1 || number > count || (kept->iccChunkCount != 0 && count != kept->iccChunkCount) ||
            kept->iccChunkSeen[number] || !fits) {
            // One bad chunk spoils the whole profile: later chunks are skipped and IccProfile
            // returns nothing.
            kept->iccBroken = true;
        } else {
            kept->iccChunkCount = count;
            kept->iccChunkSeen[number] = true;
            // A head length of 0 keeps the profile data alone, without the identifier and
            // numbering. An empty chunk is marked as seen with a null pointer.
            kept->iccChunks[number] = data > 0 ? Keep(cinfo, head, 0, data) : nullptr;
            kept->iccChunkSizes[number] = static_cast<unsigned>(data);
            kept->iccBytes += data;
            if (data > 0) {
                return TRUE;
            }
        }
    }
    Skip(cinfo, data);
    return TRUE;
}

} // namespace

// Must run after the decompressor is created and before its header is read. kept is only pointed
// to, so it must outlive the reading.
void KeepMetadataMarkers(j_decompress_ptr cinfo, KeptMarkers* kept) {
    cinfo->client_data = kept;
    jpeg_set_marker_processor(cinfo, JPEG_APP0 + 1, OnApp1);
    jpeg_set_marker_processor(cinfo, JPEG_APP0 + 2, OnApp2);
}

std::vector<std::uint8_t> KeptMarkers::Exif() const {
    return exif != nullptr ? std::vector<std::uint8_t>(exif, exif + exifSize) : std::vector<std::uint8_t>();
}

std::vector<std::uint8_t> KeptMarkers::IccProfile() const {
    if (iccBroken || iccChunkCount == 0) {
        return {};
    }
    std::vector<std::uint8_t> profile;
    profile.reserve(static_cast<std::size_t>(iccBytes));
    // Joins chunks by number, whatever their order in the file. If the count is 3 and only 1 and 3
    // came, the result is empty, not a profile with a gap.
    for (int number = 1; number <= iccChunkCount; ++number) {
        if (!iccChunkSeen[number]) {
            return {};
        }
        if (iccChunkSizes[number] > 0) {
            profile.insert(profile.end(), iccChunks[number], iccChunks[number] + iccChunkSizes[number]);
        }
    }
    return profile;
}

} // namespace varnelio
