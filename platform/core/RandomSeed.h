#pragma once
// 64 unpredictable bits for seeds and hash salts (temporary names, an XML parser's hash salt),
// asked of the system once and then derived: each call gives other bits.
//
//   XML_SetHashSalt(parser, static_cast<unsigned long>(RandomSeed()));
//
// On Windows they come from the processor (RDRAND) where it has the instruction: the system's
// source, RtlGenRandom, loads advapi32 and two more libraries on its first use, a millisecond and a
// half under Wine; without the instruction, from the clock, the process and the address space.

#include <cstdint>

namespace varnelio {

std::uint64_t RandomSeed();

} // namespace varnelio
