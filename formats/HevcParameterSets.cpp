/*
 * Finds the coded picture size in an HEVC SPS. HevcSpsPictureSize checks the NAL type, has
 * HevcRbspOf strip the header and the inserted bytes, then walks the fields in bitstream order
 * through one CodedBits. The fields before the size matter only for their length: one bit too many
 * or too few and the width and height come out wrong.
 */
#include "formats/HevcParameterSets.h"

#include "formats/CodedBits.h"

namespace varnelio {

namespace {

constexpr int kSpsType = 33;

// profile_tier_level(1, maxSubLayersMinus1): the general profile (88 bits) and level (8), which
// sub-layers carry their own, the padding to eight sub-layers when there are several, then theirs.
void SkipProfileTierLevel(CodedBits& bits, int maxSubLayersMinus1) {
    bits.Bits(88);
    bits.Bits(8);
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    for (int i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent[i] = bits.Bits(1) != 0;
        levelPresent[i] = bits.Bits(1) != 0;
    }
    // Flags and padding together fill 16 bits: with 2 sub-layers flagged, 4 bits of flags and 6
    // pairs of padding.
    if (maxSubLayersMinus1 > 0) {
        for (int i = maxSubLayersMinus1; i < 8; ++i) {
            bits.Bits(2); // reserved_zero_2bits
        }
    }
    for (int i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[i]) {
            bits.Bits(88);
        }
        if (levelPresent[i]) {
            bits.Bits(8);
        }
    }
}

} // namespace

bool IsHevcSps(std::span<const std::uint8_t> nal) {
    // The type is the six bits below the top one: 0x42 >> 1 is 0x21, which is 33.
    return !nal.empty() && (nal[0] >> 1 & 0x3F) == kSpsType;
}

std::vector<std::uint8_t> HevcRbspOf(std::span<const std::uint8_t> nal) {
    std::vector<std::uint8_t> rbsp;
    rbsp.reserve(nal.size());
    int zeros = 0;
    for (std::size_t i = 2; i < nal.size(); ++i) {
        if (zeros >= 2 && nal[i] == 3) {
            // Counting restarts after a dropped byte, so 00 00 03 00 00 03 loses both 03s and
            // leaves four zeros.
            zeros = 0;
            continue;
        }
        zeros = nal[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(nal[i]);
    }
    return rbsp;
}

std::optional<CodedPictureSize> HevcSpsPictureSize(std::span<const std::uint8_t> nal) {
    if (nal.size() < 2 || !IsHevcSps(nal)) {
        return std::nullopt;
    }
    const std::vector<std::uint8_t> rbsp = HevcRbspOf(nal);
    CodedBits bits(rbsp);
    bits.Bits(4); // sps_video_parameter_set_id
    // Three bits, so at most 7, which stays within the eight-entry flag arrays of
    // SkipProfileTierLevel.
    const int maxSubLayersMinus1 = static_cast<int>(bits.Bits(3));
    bits.Bits(1); // sps_temporal_id_nesting_flag
    SkipProfileTierLevel(bits, maxSubLayersMinus1);
    bits.ExpGolomb();            // sps_seq_parameter_set_id
    // The extra bit exists only for 4:4:4 (value 3).
    if (bits.ExpGolomb() == 3) { // chroma_format_idc
        bits.Bits(1);            // separate_colour_plane_flag
    }
    CodedPictureSize size;
    size.width = bits.ExpGolomb();
    size.height = bits.ExpGolomb();
    if (bits.Failed()) {
        return std::nullopt;
    }
    return size;
}

} // namespace varnelio
