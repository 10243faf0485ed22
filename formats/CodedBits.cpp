/*
 * Reads header fields bit by bit; each read goes through Bit, whose failure flag is never cleared,
 * so a caller may read several fields and ask Failed once after them.
 */
#include "formats/CodedBits.h"

namespace varnelio {

int CodedBits::Bit() {
    if (failed_ || at_ >= bytes_.size() * 8) {
        failed_ = true;
        return 0;
    }
    // Bit position 10 lies in byte 1, shifted right by 5.
    const int bit = bytes_[at_ / 8] >> (7 - at_ % 8) & 1;
    ++at_;
    return bit;
}

std::uint64_t CodedBits::Bits(int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 1 | static_cast<std::uint64_t>(Bit());
    }
    return failed_ ? 0 : value;
}

// The zeros before the next one, which is read too.
std::size_t CodedBits::LeadingZeros() {
    std::size_t zeros = 0;
    while (!failed_ && Bit() == 0) {
        ++zeros;
    }
    return zeros;
}

std::uint64_t CodedBits::ExpGolomb() {
    const std::size_t zeros = LeadingZeros();
    if (zeros > 31) {
        failed_ = true;
    }
    if (failed_) {
        return 0;
    }
    const std::uint64_t rest = Bits(static_cast<int>(zeros));
    // The bits 00111 have two zeros and a rest of 3, which gives 4 - 1 + 3 = 6.
    return failed_ ? 0 : (std::uint64_t{1} << zeros) - 1 + rest;
}

std::uint64_t CodedBits::Uvlc() {
    const std::size_t zeros = LeadingZeros();
    if (failed_) {
        return 0;
    }
    // Returning here also keeps the shift below under 32.
    if (zeros >= 32) {
        return (std::uint64_t{1} << 32) - 1;
    }
    const std::uint64_t rest = Bits(static_cast<int>(zeros));
    return failed_ ? 0 : (std::uint64_t{1} << zeros) - 1 + rest;
}

} // namespace varnelio
