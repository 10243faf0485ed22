/*
 * Reads just enough of an AV1 stream to tell the size of its pictures. Av1ObuAt finds where a
 * unit's payload lies, Av1SequenceOf reads a sequence header's payload, and Av1FrameSize uses that
 * sequence to read a frame header as far as its size. AV1 headers have no field offsets, so a
 * field that does not matter must still be consumed with its exact width, or whatever follows is
 * misread. Input that is cut short or cannot be resolved gives an empty result.
 */
#include "formats/Av1SequenceHeader.h"

#include "formats/CodedBits.h"

namespace varnelio {

namespace {

// timing_info() and decoder_model_info(), when present.
void ReadTimingInfo(CodedBits& bits, Av1Sequence& sequence, int& bufferDelayBits) {
    if (bits.Bits(1) == 0) { // timing_info_present_flag
        return;
    }
    bits.Bits(32); // num_units_in_display_tick
    bits.Bits(32); // time_scale
    sequence.equalPictureInterval = bits.Bits(1) != 0;
    if (sequence.equalPictureInterval) {
        bits.Uvlc(); // num_ticks_per_picture_minus_1
    }
    sequence.decoderModel = bits.Bits(1) != 0;
    if (sequence.decoderModel) {
        // Handed back through the parameter because ReadOperatingPoints needs it and the sequence
        // does not keep it. The 5-bit field plus one gives 1 to 32 bits; without a decoder model
        // the width stays 0 and is not used.
        bufferDelayBits = static_cast<int>(bits.Bits(5)) + 1;
        bits.Bits(32); // num_units_in_decoding_tick
        sequence.bufferRemovalTimeBits = static_cast<int>(bits.Bits(5)) + 1;
        sequence.framePresentationTimeBits = static_cast<int>(bits.Bits(5)) + 1;
    }
}

void ReadOperatingPoints(CodedBits& bits, Av1Sequence& sequence, int bufferDelayBits) {
    const bool initialDisplayDelay = bits.Bits(1) != 0;
    sequence.operatingPoints = static_cast<int>(bits.Bits(5)) + 1;
    // There are at most 32 points, from 5 bits plus one. The test for failure ends the loop early
    // on a cut header.
    for (int i = 0; i < sequence.operatingPoints && !bits.Failed(); ++i) {
        sequence.operatingPointIdc[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(bits.Bits(12));
        // The tier bit exists just for levels above 7; reading it for a lower level would shift
        // the rest by one bit.
        if (bits.Bits(5) > 7) { // seq_level_idx
            bits.Bits(1);       // seq_tier
        }
        if (sequence.decoderModel) {
            sequence.decoderModelOfPoint[static_cast<std::size_t>(i)] = bits.Bits(1) != 0;
            if (sequence.decoderModelOfPoint[static_cast<std::size_t>(i)]) {
                bits.Bits(bufferDelayBits); // decoder_buffer_delay
                bits.Bits(bufferDelayBits); // encoder_buffer_delay
                bits.Bits(1);               // low_delay_mode_flag
            }
        }
        if (initialDisplayDelay && bits.Bits(1) != 0) {
            bits.Bits(4); // initial_display_delay_minus_1
        }
    }
}

// The tools a frame header's first fields depend on, after the sizes.
void ReadTools(CodedBits& bits, Av1Sequence& sequence) {
    sequence.frameIdNumbers = !sequence.reducedStillPicture && bits.Bits(1) != 0;
    if (sequence.frameIdNumbers) {
        sequence.deltaFrameIdBits = static_cast<int>(bits.Bits(4)) + 2;
        // The full id is coded as extra bits over the delta's width: fields 3 and 2 give a delta
        // of 3 + 2 = 5 bits and an id of 2 + 1 + 5 = 8 bits.
        sequence.frameIdBits = static_cast<int>(bits.Bits(3)) + 1 + sequence.deltaFrameIdBits;
    }
    bits.Bits(3); // use_128x128_superblock, enable_filter_intra, enable_intra_edge_filter
    // A reduced still picture's header has none of the following fields, so the sequence keeps its
    // initial values for them.
    if (sequence.reducedStillPicture) {
        return;
    }
    bits.Bits(
        4); // enable_interintra_compound, enable_masked_compound, enable_warped_motion, enable_dual_filter
    sequence.orderHint = bits.Bits(1) != 0;
    if (sequence.orderHint) {
        bits.Bits(2); // enable_jnt_comp, enable_ref_frame_mvs
    }
    // The value 2 means that each frame header carries its own choice; 0 or 1 settles it for the
    // whole sequence. ReadFrameStart reads a bit in the first case alone.
    sequence.forceScreenContentTools = bits.Bits(1) != 0 ? 2 : static_cast<int>(bits.Bits(1));
    if (sequence.forceScreenContentTools > 0) {
        sequence.forceIntegerMv = bits.Bits(1) != 0 ? 2 : static_cast<int>(bits.Bits(1));
    }
    // The width comes after the screen content fields although its flag was read before them, so
    // this cannot join the block above.
    if (sequence.orderHint) {
        sequence.orderHintBits = static_cast<int>(bits.Bits(3)) + 1;
    }
}

} // namespace

// The size comes back even when the tools after it are cut off, while a header cut before the end
// of its size gives nothing.
std::optional<Av1Sequence> Av1SequenceOf(std::span<const std::uint8_t> payload) {
    CodedBits bits(payload);
    Av1Sequence sequence;
    bits.Bits(3); // seq_profile
    bits.Bits(1); // still_picture
    sequence.reducedStillPicture = bits.Bits(1) != 0;
    if (sequence.reducedStillPicture) {
        sequence.operatingPoints = 1;
        bits.Bits(5); // seq_level_idx[0]
    } else {
        int bufferDelayBits = 0;
        ReadTimingInfo(bits, sequence, bufferDelayBits);
        ReadOperatingPoints(bits, sequence, bufferDelayBits);
    }
    // These fields give the width of the size fields, and sizes are stored minus one: a value of
    // 10 means 11 bits, and 1919 read from them means 1920 pixels.
    sequence.frameWidthBits = static_cast<int>(bits.Bits(4)) + 1;
    sequence.frameHeightBits = static_cast<int>(bits.Bits(4)) + 1;
    sequence.largest.width = bits.Bits(sequence.frameWidthBits) + 1;
    sequence.largest.height = bits.Bits(sequence.frameHeightBits) + 1;
    if (bits.Failed()) {
        return std::nullopt;
    }
    // A header cut after its sizes still gives them; its frames are then not read.
    ReadTools(bits, sequence);
    if (bits.Failed()) {
        // Marks the sequence as unfit for reading frames. A width that was read is at least 1, so
        // 0 cannot be mistaken for one; Av1FrameSize tests for it.
        sequence.frameWidthBits = 0;
    }
    return sequence;
}

std::optional<CodedPictureSize> Av1SequenceHeaderSize(std::span<const std::uint8_t> payload) {
    const std::optional<Av1Sequence> sequence = Av1SequenceOf(payload);
    if (!sequence) {
        return std::nullopt;
    }
    return sequence->largest;
}

namespace {

constexpr int kKeyFrame = 0;
constexpr int kIntraOnlyFrame = 2;
constexpr int kSwitchFrame = 3;
constexpr int kRefsPerFrame = 7;

// What the fields of a frame header before its size say that the size's reading depends on.
struct FrameStart {
    // These defaults are what a reduced still picture implies: a shown key frame whose header has
    // none of the corresponding bits.
    int type = kKeyFrame;
    bool show = true;
    bool errorResilient = true;
    bool sizeOverride = false;
    bool Intra() const { return type == kKeyFrame || type == kIntraOnlyFrame; }
};

// uncompressed_header() up to its references; none for a frame shown again (it has no header of
// its own).
std::optional<FrameStart> ReadFrameStart(CodedBits& bits, const Av1Sequence& sequence,
                                         const Av1ObuPlace& obu) {
    FrameStart frame;
    if (!sequence.reducedStillPicture) {
        if (bits.Bits(1) != 0) { // show_existing_frame
            return std::nullopt;
        }
        frame.type = static_cast<int>(bits.Bits(2));
        frame.show = bits.Bits(1) != 0;
        if (frame.show && sequence.decoderModel && !sequence.equalPictureInterval) {
            bits.Bits(sequence.framePresentationTimeBits); // temporal_point_info()
        }
        if (!frame.show) {
            bits.Bits(1); // showable_frame
        }
        // For these frames the flag is implied and has no bit in the header; the short circuit
        // below leaves the bit unread.
        const bool resilientAnyway = frame.type == kSwitchFrame || (frame.type == kKeyFrame && frame.show);
        frame.errorResilient = resilientAnyway || bits.Bits(1) != 0;
    }
    bits.Bits(1); // disable_cdf_update
    const bool screenContentTools =
        sequence.forceScreenContentTools == 2 ? bits.Bits(1) != 0 : sequence.forceScreenContentTools != 0;
    if (screenContentTools && sequence.forceIntegerMv == 2) {
        bits.Bits(1); // force_integer_mv
    }
    if (sequence.frameIdNumbers) {
        bits.Bits(sequence.frameIdBits); // current_frame_id
    }
    // A switch frame implies the override and a reduced still picture rules it out, so neither has
    // the bit.
    frame.sizeOverride = frame.type == kSwitchFrame || (!sequence.reducedStillPicture && bits.Bits(1) != 0);
    bits.Bits(sequence.orderHintBits); // order_hint
    if (!frame.Intra() && !frame.errorResilient) {
        bits.Bits(3); // primary_ref_frame
    }
    if (sequence.decoderModel && bits.Bits(1) != 0) { // buffer_removal_time_present_flag
        for (int i = 0; i < sequence.operatingPoints; ++i) {
            // The low 8 bits name temporal layers and the next 4 spatial ones. An idc of 0x103
            // covers temporal layers 0 and 1 in spatial layer 0, so a frame with temporalId 2 has
            // no removal time for that point. An idc of 0 covers every layer.
            const std::uint32_t idc = sequence.operatingPointIdc[static_cast<std::size_t>(i)];
            const bool inTemporal = (idc >> obu.temporalId & 1) != 0;
            const bool inSpatial = (idc >> (obu.spatialId + 8) & 1) != 0;
            if (sequence.decoderModelOfPoint[static_cast<std::size_t>(i)] &&
                (idc == 0 || (inTemporal && inSpatial))) {
                bits.Bits(sequence.bufferRemovalTimeBits); // buffer_removal_time
            }
        }
    }
    const bool refreshAll = frame.type == kSwitchFrame || (frame.type == kKeyFrame && frame.show);
    // A shown key frame or a switch frame replaces all eight reference slots and so does not code
    // the flags.
    const std::uint64_t refresh = refreshAll ? 0xFF : bits.Bits(8); // refresh_frame_flags
    if ((!frame.Intra() || refresh != 0xFF) && frame.errorResilient && sequence.orderHint) {
        // Eight hints of equal width, skipped in one read; at 8 bits each that makes 64.
        bits.Bits(8 * sequence.orderHintBits); // ref_order_hint[8]
    }
    return frame;
}

// frame_size(): the sequence's largest picture unless the frame overrides it.
CodedPictureSize FrameSizeOf(CodedBits& bits, const Av1Sequence& sequence, bool sizeOverride) {
    CodedPictureSize size = sequence.largest;
    if (sizeOverride) {
        size.width = bits.Bits(sequence.frameWidthBits) + 1;
        size.height = bits.Bits(sequence.frameHeightBits) + 1;
    }
    return size;
}

} // namespace

std::optional<CodedPictureSize> Av1FrameSize(const Av1Sequence& sequence,
                                             std::span<const std::uint8_t> payload, const Av1ObuPlace& obu) {
    if (sequence.frameWidthBits == 0) {
        return std::nullopt;
    }
    CodedBits bits(payload);
    const std::optional<FrameStart> frame = ReadFrameStart(bits, sequence, obu);
    if (!frame || bits.Failed()) {
        return std::nullopt;
    }
    // Intra frames refer to no others, so their size follows at once.
    if (!frame->Intra()) {
        // The frames it refers to, then, when it overrides the size, whether it takes one's.
        const bool shortSignaling = sequence.orderHint && bits.Bits(1) != 0;
        if (shortSignaling) {
            bits.Bits(6); // last_frame_idx, gold_frame_idx
        }
        for (int i = 0; i < kRefsPerFrame; ++i) {
            // With short signaling the two indexes just read stand in for the seven, but the frame
            // id deltas are still coded per reference.
            if (!shortSignaling) {
                bits.Bits(3); // ref_frame_idx
            }
            if (sequence.frameIdNumbers) {
                bits.Bits(sequence.deltaFrameIdBits); // delta_frame_id_minus_1
            }
        }
        if (frame->sizeOverride && !frame->errorResilient) {
            for (int i = 0; i < kRefsPerFrame; ++i) {
                // Sizes of earlier frames are not kept here, so a frame that borrows one has no
                // answer. Seven zero bits mean that the size is written out next.
                if (bits.Bits(1) != 0) { // found_ref: the size of a frame decoded before
                    return std::nullopt;
                }
            }
        }
    }
    const CodedPictureSize size = FrameSizeOf(bits, sequence, frame->sizeOverride);
    if (bits.Failed()) {
        return std::nullopt;
    }
    return size;
}

// The header span holds the unit's first bytes, at is its position and available the end of the
// data, in the same count. The results are positions in that count, so end can serve as the next
// unit's at.
std::optional<Av1ObuPlace> Av1ObuAt(std::span<const std::uint8_t> header, std::uint64_t at,
                                    std::uint64_t available) {
    if (header.empty() || at >= available) {
        return std::nullopt;
    }
    Av1ObuPlace place;
    // The type is the four bits under the top one: 0x0A gives type 1, with the size bit set and no
    // extension.
    place.type = header[0] >> 3 & 15;
    const bool extension = (header[0] & 4) != 0;
    if (extension && header.size() >= 2) {
        // An extension byte of 0x28 gives temporal layer 1 and spatial layer 1.
        place.temporalId = header[1] >> 5;
        place.spatialId = header[1] >> 3 & 3;
    }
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
            // The bytes 0x96 0x01 give 22 + (1 << 7) = 150.
            size |= std::uint64_t{header[used] & 0x7Fu} << (7 * i);
            more = (header[used] & 0x80) != 0;
        }
        // The eighth byte still announced another, so the size is malformed.
        if (more) {
            return std::nullopt;
        }
    }
    // at is below available here, so the subtraction cannot wrap.
    if (used > available - at) {
        return std::nullopt;
    }
    place.payloadAt = at + used;
    const std::uint64_t left = available - place.payloadAt;
    // A unit without a size field runs to the end of the data.
    place.payloadBytes = hasSize ? size : left;
    if (place.payloadBytes > left) {
        return std::nullopt;
    }
    place.end = place.payloadAt + place.payloadBytes;
    return place;
}

} // namespace varnelio
