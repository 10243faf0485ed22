#pragma once
// The largest picture an AV1 sequence header allows (max_frame_width_minus_1 + 1,
// max_frame_height_minus_1 + 1), and the sequence headers among a stream's OBUs, as dav1d reads
// them: the timing, decoder model and operating points before the sizes are read through.
//
//   const std::optional<Av1ObuPlace> obu = Av1ObuAt(firstBytes, at, streamBytes);
//   if (obu->type == kAv1SequenceHeaderObu) size = Av1SequenceHeaderSize(payload);

#include "formats/CodedPictureSize.h"

#include <cstdint>
#include <optional>
#include <span>

namespace varnelio {

// From a sequence header OBU's payload (after its header and size); none when it is broken.
std::optional<CodedPictureSize> Av1SequenceHeaderSize(std::span<const std::uint8_t> payload);

// One OBU's place: its payload's first byte and length, and its type.
struct Av1ObuPlace {
    int type = 0;
    std::uint64_t payloadAt = 0;
    std::uint64_t payloadBytes = 0;
    std::uint64_t end = 0; // where the next OBU starts
};

// The OBU whose header starts `header` (up to 10 bytes: the header, its extension, the leb128
// size), at `at` among `available` bytes; none when it is broken or runs past them.
std::optional<Av1ObuPlace> Av1ObuAt(std::span<const std::uint8_t> header, std::uint64_t at,
                                    std::uint64_t available);

inline constexpr int kAv1SequenceHeaderObu = 1;

} // namespace varnelio
