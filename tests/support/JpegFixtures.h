#pragma once
// JPEG files made in the test with libjpeg directly, in the variants photos come in: grey, CMYK
// (with the inverted Adobe convention), two components, progressive. Also a reference encoder and
// decoder that take the library's plain RGB route, to check the pipeline's byte-order shortcuts.

#include "platform/core/TBitmap.h"

#include <cstdint>
#include <vector>

namespace varnelio::test {

// ManyScans: a valid progressive file of over two thousand scans (one coefficient per scan,
// refined bit by bit). ProgressiveCmyk: AdobeCmyk in progressive scans.
enum class FixtureKind { Rgb, Grey, AdobeCmyk, TwoComponents, ProgressiveRgb, ManyScans, ProgressiveCmyk };

// Encodes width x height samples made by a fixed pattern; Grey uses the green byte of the pattern,
// AdobeCmyk stores the pattern's red, green, blue as an inverted C, M, Y with K = 255 (no ink).
std::vector<std::uint8_t> MakeJpeg(FixtureKind kind, int width, int height, int quality = 90);

// Bitmap (BGR rows) -> JPEG through JCS_RGB rows reordered by hand, with the program's settings.
std::vector<std::uint8_t> ReferenceEncode(const TBitmap& bitmap, int quality);

// JPEG -> BGR pixels through JCS_RGB output reordered by hand, full size, block smoothing on.
std::vector<std::uint8_t> ReferenceDecodeRgbFile(const std::vector<std::uint8_t>& jpeg, int* width,
                                                 int* height);

// The segments of a JPEG stream up to the first scan: marker code and payload.
struct JpegSegment {
    int marker;
    std::vector<std::uint8_t> payload;
};
std::vector<JpegSegment> JpegSegments(const std::vector<std::uint8_t>& jpeg);

// The stream with its frame header (baseline, extended or progressive) claiming another size; the
// scans stay as they are, so only what reads the header first sees the claim.
std::vector<std::uint8_t> WithClaimedSize(std::vector<std::uint8_t> jpeg, std::uint16_t width,
                                          std::uint16_t height);

} // namespace varnelio::test
