#include "MpfDirectory.h"

#include "JpegSegments.h"

#include <cstring>

namespace varnelio {

namespace {

constexpr std::uint16_t kVersionTag = 0xB000;
constexpr std::uint16_t kNumberOfImagesTag = 0xB001;
constexpr std::uint16_t kEntriesTag = 0xB002;
constexpr std::uint16_t kUndefined = 7;
constexpr std::uint16_t kLong = 4;
constexpr std::size_t kEntryBytes = 16;

// Reads the TIFF structure's numbers in its byte order, within its bytes.
class TiffBytes {
public:
    TiffBytes(std::span<const std::uint8_t> bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    bool Has(std::uint64_t at, std::uint64_t size) const {
        return at <= bytes_.size() && size <= bytes_.size() - at;
    }
    std::uint32_t Number(std::size_t at, int size) const {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            const std::uint8_t byte = bytes_[at + static_cast<std::size_t>(bigEndian_ ? i : size - 1 - i)];
            value = value << 8 | byte;
        }
        return value;
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool bigEndian_;
};

void PutBig(std::vector<std::uint8_t>& out, std::uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

} // namespace

std::optional<std::vector<MpfImage>> ReadMpfDirectory(std::span<const std::uint8_t> payload) {
    if (payload.size() < kMpfTiffHeaderStart + 8 ||
        std::memcmp(payload.data(), kMpfIdentifier.data(), kMpfIdentifier.size()) != 0) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> tiff = payload.subspan(kMpfTiffHeaderStart);
    bool bigEndian = false;
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        bigEndian = true;
    } else if (tiff[0] != 'I' || tiff[1] != 'I') {
        return std::nullopt;
    }
    const TiffBytes bytes(tiff, bigEndian);
    if (bytes.Number(2, 2) != 42) {
        return std::nullopt;
    }
    const std::uint32_t ifd = bytes.Number(4, 4);
    if (!bytes.Has(ifd, 2)) {
        return std::nullopt;
    }
    const std::uint32_t count = bytes.Number(ifd, 2);
    if (!bytes.Has(std::uint64_t{ifd} + 2, std::uint64_t{count} * 12)) {
        return std::nullopt;
    }
    std::uint32_t images = 0;
    std::uint32_t entriesAt = 0;
    std::uint32_t entriesSize = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + std::size_t{i} * 12;
        const std::uint32_t tag = bytes.Number(entry, 2);
        const std::uint32_t type = bytes.Number(entry + 2, 2);
        const std::uint32_t values = bytes.Number(entry + 4, 4);
        if (tag == kNumberOfImagesTag && type == kLong && values == 1) {
            images = bytes.Number(entry + 8, 4);
        } else if (tag == kEntriesTag && type == kUndefined) {
            entriesSize = values;
            // Four bytes or fewer would sit in the entry itself; no entry list is that short.
            entriesAt = bytes.Number(entry + 8, 4);
        }
    }
    if (images == 0 || entriesSize / kEntryBytes < images ||
        !bytes.Has(entriesAt, std::uint64_t{images} * kEntryBytes)) {
        return std::nullopt;
    }
    std::vector<MpfImage> list;
    for (std::uint32_t i = 0; i < images; ++i) {
        const std::size_t at = entriesAt + std::size_t{i} * kEntryBytes;
        list.push_back({bytes.Number(at, 4), bytes.Number(at + 4, 4), bytes.Number(at + 8, 4)});
    }
    return list;
}

std::vector<std::uint8_t> MpfPayload(std::span<const MpfImage> images) {
    constexpr std::uint32_t kIfd = 8;
    constexpr std::uint32_t kTags = 3;
    constexpr std::uint32_t kEntriesAt = kIfd + 2 + kTags * 12 + 4;
    std::vector<std::uint8_t> out(kMpfIdentifier.begin(), kMpfIdentifier.end());
    out.insert(out.end(), {'M', 'M', 0, 42});
    PutBig(out, kIfd, 4);
    PutBig(out, kTags, 2);
    PutBig(out, kVersionTag, 2);
    PutBig(out, kUndefined, 2);
    PutBig(out, 4, 4);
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
