#pragma once
// Camera data blocks written byte by byte, for what no well-behaved writer makes: entries that
// claim the same bytes again and again, directories reached twice, maker's notes full of such
// entries, tags stored with an unusual type.
//
//   RawExif exif;                                    // little-endian, IFD0 at offset 8
//   int ifd0 = exif.Directory({{0x0112, 4, 1, 6}});  // Orientation as a LONG
//   std::vector<uint8_t> app1 = exif.Block(ifd0);    // "Exif\0\0" onwards

#include <cstdint>
#include <string>
#include <vector>

namespace varnelio::test {

struct RawEntry {
    std::uint16_t tag;
    std::uint16_t type; // 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 7 UNDEFINED...
    std::uint32_t count;
    std::uint32_t value; // the value itself (up to 4 bytes) or the offset of the data
};

class RawExif {
public:
    // Appends a directory (its entries, then `next`); its offset in the TIFF structure.
    std::uint32_t Directory(const std::vector<RawEntry>& entries, std::uint32_t next = 0);
    // Appends bytes; their offset.
    std::uint32_t Data(const std::vector<std::uint8_t>& bytes);
    std::uint32_t Text(const std::string& text);
    // The offset the next directory or data will get.
    std::uint32_t Next() const { return static_cast<std::uint32_t>(tiff_.size()); }
    // Overwrites a 4-byte value at an offset (to point back at a directory made later).
    void Patch(std::uint32_t offset, std::uint32_t value);
    // "Exif\0\0", the header with IFD0's offset, then everything appended.
    std::vector<std::uint8_t> Block(std::uint32_t ifd0) const;

private:
    void Put(std::uint32_t value, int size);
    std::vector<std::uint8_t> tiff_ = std::vector<std::uint8_t>(8);
};

// IFD0 with `entries` entries whose data each claims the same `claim` bytes, which also serves as
// the Exif, GPS and Interop directories when `reused`.
std::vector<std::uint8_t> OverlappingClaimsExif(int entries, std::uint32_t claim, bool reused);
// A sound IFD0 whose Exif directory points back at IFD0.
std::vector<std::uint8_t> LoopingExif();
// Make "Canon" and a maker's note of `entries` entries each claiming the note's own `claim` bytes.
std::vector<std::uint8_t> CanonNoteExif(int entries, std::uint32_t claim);
// IFD0 with the orientation tag stored as a LONG.
std::vector<std::uint8_t> LongOrientationExif(int orientation);

} // namespace varnelio::test
