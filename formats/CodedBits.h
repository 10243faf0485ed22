#pragma once
// Bits of a coded picture's headers, most significant first, as HEVC and AV1 write them: fixed
// fields, Exp-Golomb codes (HEVC's ue(v)) and AV1's uvlc(). A read past the end, or a code longer
// than 32 bits, leaves the reader failed and gives 0 from then on.
//
//   CodedBits bits(rbsp);
//   const std::uint64_t width = bits.ExpGolomb();
//   if (bits.Failed()) ...

#include <cstddef>
#include <cstdint>
#include <span>

namespace varnelio {

class CodedBits {
public:
    explicit CodedBits(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // `count` bits (0 to 64) as an unsigned number.
    std::uint64_t Bits(int count);
    // ue(v): leading zeros, a one, then as many bits; values up to 2^32 - 2 (more zeros fail).
    std::uint64_t ExpGolomb();
    // uvlc(): the same code, where 32 leading zeros or more mean 2^32 - 1.
    std::uint64_t Uvlc();
    bool Failed() const { return failed_; }

private:
    int Bit();
    std::size_t LeadingZeros();

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0; // in bits
    bool failed_ = false;
};

} // namespace varnelio
