#pragma once
// The picture size an HEVC sequence parameter set (SPS) announces, read as libde265 reads it:
// emulation prevention bytes dropped, the profile, tier and level with every sub-layer's, then
// the luma size in Exp-Golomb codes.
//
//   if (IsHevcSps(nal)) {
//       const std::optional<CodedPictureSize> size = HevcSpsPictureSize(nal);   // none when broken
//   }

#include "formats/CodedPictureSize.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace varnelio {

// Whether a NAL unit (its two-byte header first) is a sequence parameter set.
bool IsHevcSps(std::span<const std::uint8_t> nal);

// The coded size (pic_width_in_luma_samples, pic_height_in_luma_samples: the conformance window
// crops what is shown, not what is decoded) of an SPS NAL unit, or of its first bytes.
std::optional<CodedPictureSize> HevcSpsPictureSize(std::span<const std::uint8_t> nal);

// The payload of a NAL unit without its header and emulation prevention bytes (00 00 03).
std::vector<std::uint8_t> HevcRbspOf(std::span<const std::uint8_t> nal);

} // namespace varnelio
