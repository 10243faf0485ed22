/*
 * Converts between an MPF segment's payload and a list of its images. Reading goes through
 * TiffBytes, so both byte orders are accepted and a field outside the payload ends in null: the
 * caller gets the whole list or nothing. Writing puts the fields down one after another, so the
 * order and widths of the PutBig calls are the layout itself. In both directions positions count
 * from the TIFF header, not from the payload's start.
 */
#include "ultrahdr/MpfDirectory.h"

#include "ultrahdr/JpegSegments.h"
#include "ultrahdr/TiffDirectory.h"

#include <cstring>

namespace varnelio {

namespace {

constexpr std::uint16_t kVersionTag = 0xB000;
constexpr std::uint16_t kNumberOfImagesTag = 0xB001;
constexpr std::uint16_t kEntriesTag = 0xB002;
constexpr std::uint16_t kUndefined = 7;
constexpr std::uint16_t kLong = 4;
constexpr std::size_t kEntryBytes = 16;

// Highest byte first: 0xB001 with size 2 gives B0, 01. Bytes of the value above `size` are
// dropped.
void PutBig(std::vector<std::uint8_t>& out, std::uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

} // namespace

std::optional<std::vector<MpfImage>> ReadMpfDirectory(std::span<const std::uint8_t> payload) {
    // Twelve bytes at least, the identifier and the eight-byte TIFF header; testing the size first
    // also keeps memcmp inside the payload.
    if (payload.size() < kMpfTiffHeaderStart + 8 ||
        std::memcmp(payload.data(), kMpfIdentifier.data(), kMpfIdentifier.size()) != 0) {
        return std::nullopt;
    }
    const std::optional<TiffBytes> tiff = TiffBytes::Of(payload.subspan(kMpfTiffHeaderStart));
    if (!tiff || tiff->Number(2, 2) != 42u) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> ifd = tiff->Number(4, 4);
    const std::optional<TiffEntry> count = ifd ? tiff->Find(*ifd, kNumberOfImagesTag) : std::nullopt;
    const std::optional<TiffEntry> entries = ifd ? tiff->Find(*ifd, kEntriesTag) : std::nullopt;
    // The entries' value is where they lie: four bytes or fewer would sit in the entry itself, and
    // no list of entries is that short.
    if (!count || count->type != kLong || count->count != 1 || !entries || entries->type != kUndefined) {
        return std::nullopt;
    }
    const std::uint32_t images = count->value;
    // Dividing the byte count avoids a product that could overflow a 32-bit size_t: 32 bytes hold
    // two entries, so an image count of 3 is refused.
    if (images == 0 || entries->count / kEntryBytes < images) {
        return std::nullopt;
    }
    std::vector<MpfImage> list;
    for (std::uint32_t i = 0; i < images; ++i) {
        const std::uint64_t at = entries->value + std::uint64_t{i} * kEntryBytes;
        const auto attribute = tiff->Number(at, 4);
        const auto size = tiff->Number(at + 4, 4);
        const auto offset = tiff->Number(at + 8, 4);
        if (!attribute || !size || !offset) {
            return std::nullopt;
        }
        list.push_back({*attribute, *size, *offset});
    }
    return list;
}

std::vector<std::uint8_t> MpfPayload(std::span<const MpfImage> images) {
    constexpr std::uint32_t kIfd = 8;
    constexpr std::uint32_t kTags = 3;
    // 8 + 2 + 36 + 4 = 50: the header, the directory's entry count, three 12-byte entries and the
    // next-directory offset come first. A tag added below must raise kTags too, or this offset
    // points into the directory.
    constexpr std::uint32_t kEntriesAt = kIfd + 2 + kTags * 12 + 4;
    std::vector<std::uint8_t> out(kMpfIdentifier.begin(), kMpfIdentifier.end());
    out.insert(out.end(), {'M', 'M', 0, 42});
    PutBig(out, kIfd, 4);
    PutBig(out, kTags, 2);
    PutBig(out, kVersionTag, 2);
    PutBig(out, kUndefined, 2);
    PutBig(out, 4, 4);
    // Four bytes fit in the entry, so the version stands in the value field itself.
    out.insert(out.end(), {'0', '1', '0', '0'});
    PutBig(out, kNumberOfImagesTag, 2);
    PutBig(out, kLong, 2);
    PutBig(out, 1, 4);
    PutBig(out, static_cast<std::uint32_t>(images.size()), 4);
    PutBig(out, kEntriesTag, 2);
    PutBig(out, kUndefined, 2);
    PutBig(out, static_cast<std::uint32_t>(images.size() * kEntryBytes), 4);
    PutBig(out, kEntriesAt, 4);
    PutBig(out, 0, 4); // no attribute directory follows
    for (const MpfImage& image : images) {
        PutBig(out, image.attribute, 4);
        PutBig(out, image.size, 4);
        PutBig(out, image.offset, 4);
        PutBig(out, 0, 2); // no dependent images
        PutBig(out, 0, 2);
    }
    return out;
}

} // namespace varnelio
