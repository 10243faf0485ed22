/*
 * Walks the directories of a TIFF block and adds up the data their entries claim, copying none of
 * it. The walk starts at IFD0 and takes in the directories its pointer tags and next-directory
 * link lead to, through a list of pending offsets. It ends early when an offset comes up twice or
 * the claims outgrow the block. TiffBlock does the reading: ReadOrder must come first, and Read
 * relies on the caller having asked Has.
 */
#include "photo-options/ExifStructure.h"

#include <set>
#include <utility>
#include <vector>

namespace varnelio {

namespace {

constexpr std::uint16_t kExifPointer = 0x8769;
constexpr std::uint16_t kGpsPointer = 0x8825;
constexpr std::uint16_t kInteropPointer = 0xA005;
constexpr std::uint16_t kThumbnailOffset = 0x0201;
constexpr std::uint16_t kThumbnailLength = 0x0202;

class TiffBlock {
public:
    explicit TiffBlock(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Compares by subtraction, so a huge size cannot wrap round: in a block of 100 bytes, offset
    // 90 and size 20 fail because 20 is more than the 10 left.
    bool Has(std::uint64_t offset, std::uint64_t size) const {
        return offset <= bytes_.size() && size <= bytes_.size() - offset;
    }
    std::uint32_t Read(std::uint64_t offset, int size) const {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            const std::uint8_t byte =
                bytes_[offset + static_cast<std::uint64_t>(bigEndian_ ? i : size - 1 - i)];
            value = (value << 8) | byte;
        }
        return value;
    }
    // Asking for 8 bytes also covers the first directory's offset, which CheckExifStructure reads
    // at 4 with no check of its own.
    bool ReadOrder() {
        if (!Has(0, 8) || bytes_[0] != bytes_[1] || (bytes_[0] != 'I' && bytes_[0] != 'M')) {
            return false;
        }
        bigEndian_ = bytes_[0] == 'M';
        return true;
    }
    std::uint64_t Size() const { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    bool bigEndian_ = false;
};

// The bytes of one component of each TIFF type (BYTE to DOUBLE); 0 for a type libexif skips.
std::uint64_t TypeSize(std::uint32_t type) {
    constexpr std::uint64_t kSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < 13 ? kSizes[type] : 0;
}

} // namespace

ExifStructure CheckExifStructure(std::span<const std::uint8_t> tiff) {
    TiffBlock block(tiff);
    if (!block.ReadOrder()) {
        return ExifStructure::Sound; // libexif reads nothing from it
    }
    std::uint64_t claimed = 0;
    std::set<std::uint64_t> reached;
    // Directories still to look at, and whether each is IFD0 (whose next directory is IFD1).
    std::vector<std::pair<std::uint64_t, bool>> pending = {{block.Read(4, 4), true}};
    while (!pending.empty()) {
        const auto [offset, first] = pending.back();
        pending.pop_back();
        // Tested before the offset is recorded, so that several absent directories, all at 0, do
        // not count as a repeat.
        if (offset == 0 || !block.Has(offset, 2)) {
            continue; // none, or outside the block
        }
        if (!reached.insert(offset).second) {
            return ExifStructure::DirectoriesRepeat;
        }
        const std::uint32_t count = block.Read(offset, 2);
        std::uint64_t thumbnailOffset = 0;
        std::uint64_t thumbnailLength = 0;
        std::uint32_t entry = 0;
        for (; entry < count && block.Has(offset + 2 + 12 * std::uint64_t{entry}, 12); ++entry) {
            const std::uint64_t at = offset + 2 + 12 * std::uint64_t{entry};
            const std::uint32_t tag = block.Read(at, 2);
            const std::uint64_t size = TypeSize(block.Read(at + 2, 2)) * block.Read(at + 4, 4);
            const std::uint32_t value = block.Read(at + 8, 4);
            // Data of up to 4 bytes sits in the entry's value field and costs nothing extra; a
            // single 8-byte component lies elsewhere and adds 8.
            if (size > 4 && block.Has(value, size)) {
                claimed += size;
            }
            if (tag == kExifPointer || tag == kGpsPointer || tag == kInteropPointer) {
                pending.emplace_back(value, false);
            }
            thumbnailOffset = tag == kThumbnailOffset ? value : thumbnailOffset;
            thumbnailLength = tag == kThumbnailLength ? value : thumbnailLength;
        }
        if (block.Has(thumbnailOffset, thumbnailLength)) {
            claimed += thumbnailLength;
        }
        // Overlapping data is counted each time: three entries claiming the same 400 bytes of a
        // 1000-byte block make 1200, which is too much.
        if (claimed > block.Size()) {
            return ExifStructure::ClaimsTooMuch;
        }
        const std::uint64_t next = offset + 2 + 12 * std::uint64_t{count};
        // The link follows the last entry, so it is read only if the loop got through them all;
        // IFD1's own link is not followed.
        if (first && entry == count && block.Has(next, 4)) {
            pending.emplace_back(block.Read(next, 4), false);
        }
    }
    return ExifStructure::Sound;
}

} // namespace varnelio
