#pragma once
// Turns one channel of a 16- or 32-bit pixel into 8 bits. Narrow channels have their high bits
// replicated into the low ones, so full intensity stays 255 (5 bits 11111 -> 11111111); wider
// channels keep their top 8 bits; an empty mask gives 0.

#include <cstdint>

namespace varnelio {

// Where each channel lives in a 16- or 32-bit pixel (read as a little-endian word).
struct TChannelMasks {
    std::uint32_t Red = 0;
    std::uint32_t Green = 0;
    std::uint32_t Blue = 0;
    bool operator==(const TChannelMasks&) const = default;
};

class ChannelWidening {
public:
    explicit ChannelWidening(TChannelMasks masks) : red_(masks.Red), green_(masks.Green), blue_(masks.Blue) {}

    void Apply(std::uint32_t pixel, std::uint8_t* bgr) const {
        bgr[0] = blue_.Widen(pixel);
        bgr[1] = green_.Widen(pixel);
        bgr[2] = red_.Widen(pixel);
    }

private:
    struct Channel {
        explicit Channel(std::uint32_t mask) : mask(mask) {
            if (mask == 0) {
                return;
            }
            while (((mask >> shift) & 1u) == 0) {
                ++shift;
            }
            while (shift + bits < 32 && ((mask >> (shift + bits)) & 1u) != 0) {
                ++bits;
            }
        }
        std::uint8_t Widen(std::uint32_t pixel) const {
            if (bits == 0) {
                return 0;
            }
            const std::uint32_t value =
                static_cast<std::uint32_t>((pixel >> shift) & ((std::uint64_t{1} << bits) - 1));
            if (bits >= 8) {
                return static_cast<std::uint8_t>(value >> (bits - 8));
            }
            std::uint32_t wide = 0;
            for (int filled = 0; filled < 8; filled += bits) {
                wide = (wide << bits) | value;
            }
            const int total = ((8 + bits - 1) / bits) * bits;
            return static_cast<std::uint8_t>(wide >> (total - 8));
        }
        std::uint32_t mask;
        int shift = 0;
        int bits = 0;
    };
    Channel red_;
    Channel green_;
    Channel blue_;
};

} // namespace varnelio
