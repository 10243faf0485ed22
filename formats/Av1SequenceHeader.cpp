#include "formats/Av1SequenceHeader.h"

#include "formats/CodedBits.h"

namespace varnelio {

namespace {

struct Timing {
    bool decoderModel = false;
    int bufferDelayBits = 0;
};

// timing_info() and decoder_model_info(), when present.
Timing SkipTimingInfo(CodedBits& bits) {
    Timing timing;
    if (bits.Bits(1) == 0) { // timing_info_present_flag
        return timing;
    }
    bits.Bits(32);           // num_units_in_display_tick
    bits.Bits(32);           // time_scale
    if (bits.Bits(1) != 0) { // equal_picture_interval
        bits.Uvlc();         // num_ticks_per_picture_minus_1
    }
    timing.decoderModel = bits.Bits(1) != 0;
    if (timing.decoderModel) {
        timing.bufferDelayBits = static_cast<int>(bits.Bits(5)) + 1;
        bits.Bits(32); // num_units_in_decoding_tick
        bits.Bits(5);  // buffer_removal_time_length_minus_1
        bits.Bits(5);  // frame_presentation_time_length_minus_1
    }
    return timing;
}

void SkipOperatingPoints(CodedBits& bits, const Timing& timing) {
    const bool initialDisplayDelay = bits.Bits(1) != 0;
    const int count = static_cast<int>(bits.Bits(5)) + 1;
    for (int i = 0; i < count && !bits.Failed(); ++i) {
        bits.Bits(12);          // operating_point_idc
        if (bits.Bits(5) > 7) { // seq_level_idx
            bits.Bits(1);       // seq_tier
        }
        if (timing.decoderModel && bits.Bits(1) != 0) { // decoder_model_present_for_this_op
            bits.Bits(timing.bufferDelayBits);          // decoder_buffer_delay
            bits.Bits(timing.bufferDelayBits);          // encoder_buffer_delay
            bits.Bits(1);                               // low_delay_mode_flag
        }
        if (initialDisplayDelay && bits.Bits(1) != 0) {
            bits.Bits(4); // initial_display_delay_minus_1
        }
    }
}

} // namespace

std::optional<CodedPictureSize> Av1SequenceHeaderSize(std::span<const std::uint8_t> payload) {
    CodedBits bits(payload);
    bits.Bits(3);            // seq_profile
    bits.Bits(1);            // still_picture
    if (bits.Bits(1) != 0) { // reduced_still_picture_header
        bits.Bits(5);        // seq_level_idx[0]
    } else {
        SkipOperatingPoints(bits, SkipTimingInfo(bits));
    }
    const int widthBits = static_cast<int>(bits.Bits(4)) + 1;
    const int heightBits = static_cast<int>(bits.Bits(4)) + 1;
    CodedPictureSize size;
    size.width = bits.Bits(widthBits) + 1;
    size.height = bits.Bits(heightBits) + 1;
    if (bits.Failed()) {
        return std::nullopt;
    }
    return size;
}

std::optional<Av1ObuPlace> Av1ObuAt(std::span<const std::uint8_t> header, std::uint64_t at,
                                    std::uint64_t available) {
    if (header.empty() || at >= available) {
        return std::nullopt;
    }
    Av1ObuPlace place;
    place.type = header[0] >> 3 & 15;
    const bool extension = (header[0] & 4) != 0;
    const bool hasSize = (header[0] & 2) != 0;
    std::size_t used = extension ? 2 : 1;
    std::uint64_t size = 0;
    if (hasSize) {
        // leb128(): up to eight bytes, seven bits each, least significant first.
        bool more = true;
        for (int i = 0; i < 8 && more; ++i, ++used) {
            if (used >= header.size()) {
                return std::nullopt;
            }
            size |= std::uint64_t{header[used] & 0x7Fu} << (7 * i);
            more = (header[used] & 0x80) != 0;
        }
        if (more) {
            return std::nullopt;
        }
    }
    if (used > available - at) {
        return std::nullopt;
    }
    place.payloadAt = at + used;
    const std::uint64_t left = available - place.payloadAt;
    place.payloadBytes = hasSize ? size : left;
    if (place.payloadBytes > left) {
        return std::nullopt;
    }
    place.end = place.payloadAt + place.payloadBytes;
    return place;
}

} // namespace varnelio
