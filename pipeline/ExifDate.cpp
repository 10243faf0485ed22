/*
 * Follows the chain from the Exif header to the TIFF structure, its first directory, the Exif
 * directory and then a date entry, whose text is checked and rewritten with dashes. A link that is
 * missing anywhere ends the search with an empty string.
 */
#include "pipeline/ExifDate.h"

#include "ultrahdr/TiffDirectory.h"

#include <cstring>
#include <optional>

namespace varnelio {

namespace {

constexpr std::uint16_t kExifDirectory = 0x8769;
constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kDateTimeDigitized = 0x9004;
constexpr std::uint16_t kAscii = 2;

// "YYYY:MM:DD ..." of an ASCII entry, as "YYYY-MM-DD" when it is a real day.
std::string DayOf(std::span<const std::uint8_t> tiff, const TiffEntry& entry) {
    // Ten characters and more live at an offset.
    if (entry.type != kAscii || entry.count < 10 || entry.value > tiff.size() ||
        tiff.size() - entry.value < 10) {
        return "";
    }
    // The ten bytes from here are within the block, as checked above; the text need not end with a
    // zero, so nothing may read further.
    const char* text = reinterpret_cast<const char*>(tiff.data() + entry.value);
    // A character that is not a digit gives -1, which the lower bounds below refuse along with
    // zero.
    const auto number = [&](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return -1;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    if (text[4] != ':' || text[7] != ':' || year < 1 || month < 1 || month > 12 || day < 1 || day > 31) {
        return "";
    }
    std::string iso(text, 10);
    iso[4] = '-';
    iso[7] = '-';
    return iso;
}

} // namespace

std::string DateTakenOf(std::span<const std::uint8_t> exif) {
    constexpr std::size_t kHeader = 6;
    if (exif.size() < kHeader || std::memcmp(exif.data(), "Exif\0\0", kHeader) != 0) {
        return "";
    }
    // Offsets inside the structure count from here, after the six header bytes, so DayOf must be
    // given this span and not `exif`.
    const std::span<const std::uint8_t> tiff = exif.subspan(kHeader);
    const std::optional<TiffBytes> bytes = TiffBytes::Of(tiff);
    // In a TIFF header the offset of the first directory is the four-byte number at byte 4.
    const std::optional<std::uint32_t> first = bytes ? bytes->Number(4, 4) : std::nullopt;
    const std::optional<TiffEntry> pointer = first ? bytes->Find(*first, kExifDirectory) : std::nullopt;
    if (!pointer) {
        return "";
    }
    for (const std::uint16_t tag : {kDateTimeOriginal, kDateTimeDigitized}) {
        if (const std::optional<TiffEntry> entry = bytes->Find(pointer->value, tag)) {
            // An entry that is present but unusable does not end the search: an unset original
            // date still lets the digitized one answer.
            if (std::string day = DayOf(tiff, *entry); !day.empty()) {
                return day;
            }
        }
    }
    return "";
}

} // namespace varnelio
