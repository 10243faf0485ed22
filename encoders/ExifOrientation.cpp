/*
 * Walks the first directory of a TIFF structure to find its orientation tag. TiffBytes reads
 * numbers in the byte order the header declares but checks no bounds, so ExifOrientation asks
 * Has() before it reads the directory's count and each entry. Data it cannot read gives 1, the
 * upright orientation.
 */
#include "encoders/ExifOrientation.h"

#include <cstring>

namespace varnelio {

namespace {

class TiffBytes {
public:
    TiffBytes(std::span<const std::uint8_t> bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    bool Has(std::size_t offset, std::size_t count) const {
        // Subtracting after the first test cannot wrap, whereas offset + count could.
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    std::uint32_t Short(std::size_t at) const {
        return bigEndian_ ? (bytes_[at] << 8) | bytes_[at + 1] : bytes_[at] | (bytes_[at + 1] << 8);
    }
    std::uint32_t Long(std::size_t at) const {
        return bigEndian_ ? (Short(at) << 16) | Short(at + 2) : Short(at) | (Short(at + 2) << 16);
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool bigEndian_;
};

} // namespace

int ExifOrientation(std::span<const std::uint8_t> exif) {
    constexpr std::size_t kHeader = 6; // "Exif\0\0"
    // The 8 bytes past the prefix are the TIFF header, which keeps the reads up to Long(4) in
    // range.
    if (exif.size() < kHeader + 8 || std::memcmp(exif.data(), "Exif\0\0", kHeader) != 0) {
        return 1;
    }
    const std::span<const std::uint8_t> tiff = exif.subspan(kHeader);
    const bool bigEndian = tiff[0] == 'M' && tiff[1] == 'M';
    if (!bigEndian && !(tiff[0] == 'I' && tiff[1] == 'I')) {
        return 1;
    }
    const TiffBytes bytes(tiff, bigEndian);
    const std::size_t directory = bytes.Long(4);
    if (!bytes.Has(directory, 2)) {
        return 1;
    }
    const std::size_t entries = bytes.Short(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        if (!bytes.Has(entry, 12)) {
            return 1;
        }
        constexpr std::uint32_t kOrientation = 0x0112;
        constexpr std::uint32_t kShortType = 3;
        constexpr std::uint32_t kLongType = 4;
        if (bytes.Short(entry) != kOrientation) {
            continue;
        }
        const std::uint32_t type = bytes.Short(entry + 2);
        // A SHORT fills the first two bytes of the value field: big-endian 00 06 00 00 gives 6,
        // where Long would give 393216.
        const std::uint32_t value = type == kShortType  ? bytes.Short(entry + 8)
                                    : type == kLongType ? bytes.Long(entry + 8)
                                                        : 0;
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

} // namespace varnelio
