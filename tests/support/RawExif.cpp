/*
 * Assembles EXIF blocks by appending little-endian bytes to one buffer, whose size is always the
 * offset of whatever comes next. Data, text and directories return the offset they were put at,
 * and later entries use it as their value; an entry pointing at something not yet appended needs
 * its offset worked out beforehand or patched in. Block finally writes the header over the eight
 * bytes reserved at the front. The free functions combine these steps into particular odd layouts.
 */
#include "tests/support/RawExif.h"

namespace varnelio::test {

// Lowest byte first: 0x0112 in two bytes becomes 12 01. Bits above the given size are dropped.
void RawExif::Put(std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        tiff_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Takes 2 + 12 * entries + 4 bytes, so 30 for two entries. A SHORT value of 6 is written as 06 00
// 00 00, which puts it in the first bytes of the field, where TIFF expects it.
std::uint32_t RawExif::Directory(const std::vector<RawEntry>& entries, std::uint32_t next) {
    const std::uint32_t offset = Next();
    Put(static_cast<std::uint32_t>(entries.size()), 2);
    for (const RawEntry& entry : entries) {
        Put(entry.tag, 2);
        Put(entry.type, 2);
        Put(entry.count, 4);
        Put(entry.value, 4);
    }
    Put(next, 4);
    return offset;
}

std::uint32_t RawExif::Data(const std::vector<std::uint8_t>& bytes) {
    const std::uint32_t offset = Next();
    tiff_.insert(tiff_.end(), bytes.begin(), bytes.end());
    return offset;
}

std::uint32_t RawExif::Text(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The terminator counts towards an ASCII entry's length, which is why "Canon" goes with a
    // count of 6.
    bytes.push_back(0);
    return Data(bytes);
}

// The four bytes must have been appended already; the buffer does not grow here.
void RawExif::Patch(std::uint32_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        tiff_[offset + static_cast<std::uint32_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::vector<std::uint8_t> RawExif::Block(std::uint32_t ifd0) const {
    std::vector<std::uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
    // Works on a copy, so the builder keeps its placeholder header and can be appended to further.
    std::vector<std::uint8_t> tiff = tiff_;
    const std::uint8_t header[8] = {'I',
                                    'I',
                                    42,
                                    0,
                                    static_cast<std::uint8_t>(ifd0),
                                    static_cast<std::uint8_t>(ifd0 >> 8),
                                    static_cast<std::uint8_t>(ifd0 >> 16),
                                    static_cast<std::uint8_t>(ifd0 >> 24)};
    std::copy(header, header + 8, tiff.begin());
    block.insert(block.end(), tiff.begin(), tiff.end());
    return block;
}

std::vector<std::uint8_t> OverlappingClaimsExif(int entries, std::uint32_t claim, bool reused) {
    RawExif exif;
    const std::uint32_t shared = exif.Data(std::vector<std::uint8_t>(claim, 'x'));
    std::vector<RawEntry> list;
    // Known before the directory exists, because Directory will start exactly here. With a claim
    // of 100 the shared bytes begin at 8 and this is 108.
    const std::uint32_t ifd0 = exif.Next();
    if (reused) {
        list.push_back({0x8769, 4, 1, ifd0}); // Exif
        list.push_back({0x8825, 4, 1, ifd0}); // GPS
        list.push_back({0xA005, 4, 1, ifd0}); // Interop
    }
    // The three pointer entries count towards the total: 10 reused entries leave 7 with tags
    // 0xC000 to 0xC006. Fewer than three are not possible when reused.
    for (int i = 0; static_cast<int>(list.size()) < entries; ++i) {
        list.push_back({static_cast<std::uint16_t>(0xC000 + i), 7, claim, shared});
    }
    return exif.Block(exif.Directory(list));
}

std::vector<std::uint8_t> LoopingExif() {
    RawExif exif;
    const std::uint32_t make = exif.Text("Varnelio Test");
    // The text fills 14 bytes from offset 8, so IFD0 lies at 22 and its Exif entry holds that same
    // 22.
    const std::uint32_t ifd0 = exif.Next();
    exif.Directory({{0x010F, 2, 14, make}, {0x0112, 3, 1, 6}, {0x8769, 4, 1, ifd0}});
    return exif.Block(ifd0);
}

std::vector<std::uint8_t> CanonNoteExif(int entries, std::uint32_t claim) {
    RawExif exif;
    const std::uint32_t make = exif.Text("Canon");
    // The note: an entry count, the entries, then the bytes they all claim.
    const std::uint32_t note = exif.Next();
    // Skips the count, the entries and the next-directory field. "Canon" puts the note at 14, so
    // with 10 entries the shared bytes start at 14 + 2 + 120 + 4 = 140.
    const std::uint32_t shared = note + 2 + 12 * static_cast<std::uint32_t>(entries) + 4;
    std::vector<RawEntry> noteEntries;
    for (int i = 0; i < entries; ++i) {
        noteEntries.push_back({static_cast<std::uint16_t>(0x4000 + i), 7, claim, shared});
    }
    exif.Directory(noteEntries);
    exif.Data(std::vector<std::uint8_t>(claim, 'c'));
    // Covers the note's directory and its claimed bytes, so the shared data lies inside the
    // maker's note.
    const std::uint32_t noteSize = exif.Next() - note;
    const std::uint32_t exifIfd = exif.Directory({{0x927C, 7, noteSize, note}});
    return exif.Block(exif.Directory({{0x010F, 2, 6, make}, {0x8769, 4, 1, exifIfd}}));
}

std::vector<std::uint8_t> LongOrientationExif(int orientation) {
    RawExif exif;
    const std::uint32_t make = exif.Text("Varnelio Test");
    return exif.Block(
        exif.Directory({{0x010F, 2, 14, make}, {0x0112, 4, 1, static_cast<std::uint32_t>(orientation)}}));
}

} // namespace varnelio::test
