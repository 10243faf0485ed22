#pragma once
// The picture sizes an AV1 stream announces, read as dav1d reads them: the largest a sequence
// header allows (max_frame_width_minus_1 + 1, max_frame_height_minus_1 + 1), the timing, decoder
// model and operating points before them read through; and the size a frame's header gives, which
// may override the sequence's (frame_size_override_flag).
//
//   const std::optional<Av1ObuPlace> obu = Av1ObuAt(firstBytes, at, streamBytes);
//   if (obu->type == kAv1SequenceHeaderObu) sequence = Av1SequenceOf(payload);
//   if (obu->type == kAv1FrameObu) size = Av1FrameSize(*sequence, payload, *obu);

#include "formats/CodedPictureSize.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace varnelio {

inline constexpr int kAv1SequenceHeaderObu = 1;
inline constexpr int kAv1FrameHeaderObu = 3;
inline constexpr int kAv1FrameObu = 6;

// What a sequence header says that its frames' headers are read with.
struct Av1Sequence {
    CodedPictureSize largest;
    bool reducedStillPicture = false;
    bool decoderModel = false;
    bool equalPictureInterval = false;
    int bufferRemovalTimeBits = 0;
    int framePresentationTimeBits = 0;
    int operatingPoints = 0;
    std::array<std::uint32_t, 32> operatingPointIdc{};
    std::array<bool, 32> decoderModelOfPoint{};
    int frameWidthBits = 0;
    int frameHeightBits = 0;
    bool frameIdNumbers = false;
    int frameIdBits = 0;
    int deltaFrameIdBits = 0;
    int forceScreenContentTools = 2; // 2: chosen by each frame
    int forceIntegerMv = 2;
    bool orderHint = false;
    int orderHintBits = 0;
};

// From a sequence header OBU's payload (after its header and size); none when it is broken.
std::optional<Av1Sequence> Av1SequenceOf(std::span<const std::uint8_t> payload);
std::optional<CodedPictureSize> Av1SequenceHeaderSize(std::span<const std::uint8_t> payload);

// One OBU's place: its payload's first byte and length, its type and layers.
struct Av1ObuPlace {
    int type = 0;
    int temporalId = 0;
    int spatialId = 0;
    std::uint64_t payloadAt = 0;
    std::uint64_t payloadBytes = 0;
    std::uint64_t end = 0; // where the next OBU starts
};

// The OBU whose header starts `header` (up to 10 bytes: the header, its extension, the leb128
// size), at `at` among `available` bytes; none when it is broken or runs past them.
std::optional<Av1ObuPlace> Av1ObuAt(std::span<const std::uint8_t> header, std::uint64_t at,
                                    std::uint64_t available);

// The size a frame's header gives (a frame header OBU's payload, or a frame OBU's); none for a frame
// shown again, one taking the size of a frame it refers to (checked when that one was), or a
// broken one.
std::optional<CodedPictureSize> Av1FrameSize(const Av1Sequence& sequence,
                                             std::span<const std::uint8_t> payload, const Av1ObuPlace& obu);

} // namespace varnelio
