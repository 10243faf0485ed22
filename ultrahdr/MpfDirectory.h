#pragma once
// The Multi-Picture Format's index (CIPA DC-007): the APP2 "MPF" segment of a file's first image,
// which lists every image of the file with its size and where it starts. Offsets count from the
// segment's TIFF header (the byte after "MPF\0"); the first image's is 0, as it starts the file.
//
//   std::optional<std::vector<MpfImage>> images = ReadMpfDirectory(payload);  // "MPF\0" onwards
//   std::vector<std::uint8_t> payload = MpfPayload({{kMpfPrimaryImage, primary, 0}, {0, map, at}});

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace varnelio {

struct MpfImage {
    std::uint32_t attribute = 0; // flags, format and type; kMpfPrimaryImage for a baseline primary
    std::uint32_t size = 0;      // bytes, from its start-of-image marker to its end
    std::uint32_t offset = 0;    // from the TIFF header; 0 for the first image
    bool operator==(const MpfImage&) const = default;
};

// Type "baseline MP primary image", JPEG data, no dependent images.
inline constexpr std::uint32_t kMpfPrimaryImage = 0x030000;

// The images the index lists, in its order; null for a payload that is no MPF index or whose
// entries lie outside it.
std::optional<std::vector<MpfImage>> ReadMpfDirectory(std::span<const std::uint8_t> payload);

// A big-endian index of these images ("MPF\0" onwards): version 0100, the image count and the
// entries; its size depends on the number of images alone.
std::vector<std::uint8_t> MpfPayload(std::span<const MpfImage> images);
// Where the TIFF header starts within the payload.
inline constexpr std::size_t kMpfTiffHeaderStart = 4;

} // namespace varnelio
