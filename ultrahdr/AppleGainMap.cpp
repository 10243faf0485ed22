/*
 * Turns two maker note tags into a display headroom, and that headroom into hdrgm values and a
 * table for the map's samples. The search goes from the first TIFF directory to the Exif
 * directory, then to the maker note, whose own directory is read in its own byte order; a step
 * that finds nothing makes the result null. The values and the table must come from the same
 * headroom, as both scale by its logarithm.
 */
#include "ultrahdr/AppleGainMap.h"

#include "ultrahdr/TiffDirectory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace varnelio {

namespace {

constexpr std::uint16_t kExifDirectoryTag = 0x8769;
constexpr std::uint16_t kMakerNoteTag = 0x927C;
constexpr std::uint16_t kHeadroomTag = 33;
constexpr std::uint16_t kGainTag = 48;
constexpr std::string_view kAppleMakerNote{"Apple iOS\0", 10};
// "Apple iOS\0", a version, the byte order, then the directory; its offsets count from its start.
constexpr std::size_t kMakerNoteDirectory = 14;

// Apple's stops of headroom from its two tags, as Apple describes them.
double AppleStops(double headroomTag, double gainTag) {
    // The two lines of each case all but meet at a gain tag of 0.01: 1.6 against 1.59999 here, 2.3
    // against 2.29997 below.
    if (headroomTag < 1.0) {
        return gainTag <= 0.01 ? -20.0 * gainTag + 1.8 : -0.101 * gainTag + 1.601;
    }
    return gainTag <= 0.01 ? -70.0 * gainTag + 3.0 : -0.303 * gainTag + 2.303;
}

double Bt709ToLinear(double v) {
    return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1.0 / 0.45);
}

} // namespace

std::optional<double> AppleHdrHeadroom(std::span<const std::uint8_t> tiff) {
    const std::optional<TiffBytes> reader = TiffBytes::Of(tiff);
    if (!reader) {
        return std::nullopt;
    }
    const auto first = reader->Number(4, 4);
    const auto exif = first ? reader->Find(*first, kExifDirectoryTag) : std::nullopt;
    const auto entry = exif ? reader->Find(exif->value, kMakerNoteTag) : std::nullopt;
    // The offset is tested first so that the subtraction cannot wrap, and the least count, 16,
    // covers the memcmp and the read of byte 12.
    if (!entry || entry->value > tiff.size() || entry->count > tiff.size() - entry->value ||
        entry->count < kMakerNoteDirectory + 2 ||
        std::memcmp(tiff.data() + entry->value, kAppleMakerNote.data(), kAppleMakerNote.size()) != 0) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> makerNote = tiff.subspan(entry->value, entry->count);
    const std::optional<TiffBytes> inNote = TiffBytes::Of(makerNote.subspan(12));
    if (!inNote) {
        return std::nullopt;
    }
    // The note's own byte order, its offsets from its start.
    const TiffBytes note(makerNote, makerNote[12] == 'M');
    const std::optional<double> headroom = note.Rational(kMakerNoteDirectory, kHeadroomTag);
    const std::optional<double> gain = note.Rational(kMakerNoteDirectory, kGainTag);
    if (!headroom || !gain || !std::isfinite(*headroom) || !std::isfinite(*gain)) {
        return std::nullopt;
    }
    // Negative stops are raised to 0, which keeps the ratio at 1 or more. Tags of 1 and 0 give 3
    // stops, a ratio of 8.
    return std::exp2(std::max(AppleStops(*headroom, *gain), 0.0));
}

GainMapValues AppleGainMapValues(double headroom) {
    const double stops = std::log2(headroom);
    GainMapValues values;
    values.gainMapMin = {0, 0, 0};
    values.gainMapMax = {stops, stops, stops};
    values.gamma = {1, 1, 1};
    values.offsetSdr = {0, 0, 0};
    values.offsetHdr = {0, 0, 0};
    values.hdrCapacityMin = 0;
    values.hdrCapacityMax = stops;
    return values;
}

std::array<std::uint8_t, 256> AppleGainMapSamples(double headroom) {
    std::array<std::uint8_t, 256> table{};
    const double stops = std::log2(headroom);
    for (int v = 0; v < 256; ++v) {
        // With a headroom of 8, sample 128 is 0.261 in linear light, a gain of 2.83, 1.50 stops
        // out of 3, and stays 128. A headroom of 1 would divide by zero stops.
        const double gain = std::log2(1 + (headroom - 1) * Bt709ToLinear(v / 255.0)) / stops;
        table[static_cast<std::size_t>(v)] =
            static_cast<std::uint8_t>(std::clamp(std::lround(gain * 255), 0L, 255L));
    }
    return table;
}

} // namespace varnelio
