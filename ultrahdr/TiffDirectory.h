#pragma once
// Numbers and directory entries of a TIFF structure (as the MPF index and the camera data lay
// them out), read in its byte order and never outside its bytes.
//
//   std::optional<TiffBytes> tiff = TiffBytes::Of(bytes);             // "MM" or "II" first
//   std::optional<TiffEntry> e = tiff->Find(tiff->Number(4, 4).value(), 0x8769);

#include <cstdint>
#include <optional>
#include <span>

namespace varnelio {

struct TiffEntry {
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t value = 0; // the value itself when it fits in four bytes, else its offset
};

class TiffBytes {
public:
    TiffBytes(std::span<const std::uint8_t> bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}
    // In the byte order its first two bytes name; null for neither.
    static std::optional<TiffBytes> Of(std::span<const std::uint8_t> bytes);

    // An unsigned number of 1 to 4 bytes; null past the end.
    std::optional<std::uint32_t> Number(std::uint64_t at, int size) const;
    // The entry of this tag in the directory at `directory`; null without one or past the end.
    std::optional<TiffEntry> Find(std::uint64_t directory, std::uint16_t tag) const;
    // A RATIONAL (5) or SRATIONAL (10) entry's one value.
    std::optional<double> Rational(std::uint64_t directory, std::uint16_t tag) const;

private:
    std::span<const std::uint8_t> bytes_;
    bool bigEndian_;
};

} // namespace varnelio
