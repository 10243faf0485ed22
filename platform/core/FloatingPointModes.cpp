/*
 * Reads the calling thread's x87 control word, replaces the chosen bits and loads it back; the
 * exact variant sets the SSE rounding mode as well.
 */
#include "platform/core/FloatingPointModes.h"

#if defined(__i386__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace varnelio {

namespace {

#if defined(__i386__) || defined(__x86_64__)
// The x87 control word's precision control (bits 8 and 9: 11 is 64 bits) and rounding control
// (bits 10 and 11: 00 is to nearest).
constexpr unsigned short kPrecisionBits = 0x0300;
constexpr unsigned short kRoundingBits = 0x0C00;

void SetControlWord(unsigned short keep, unsigned short set) {
    unsigned short word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    // With the precision bits cleared from `keep` and given in `set`, 0x027F becomes 0x007F, then
    // 0x037F.
    const unsigned short wanted = static_cast<unsigned short>((word & keep) | set);
    if (wanted != word) {
        __asm__ __volatile__("fldcw %0" : : "m"(wanted));
    }
}
#endif

} // namespace

void UseExtendedPrecision() {
#if defined(__i386__) || defined(__x86_64__)
    SetControlWord(static_cast<unsigned short>(~kPrecisionBits), kPrecisionBits);
#endif
}

void UseExactFloatingPointModes() {
#if defined(__i386__) || defined(__x86_64__)
    // The rounding bits are cleared and not set again, which leaves 00, to nearest.
    SetControlWord(static_cast<unsigned short>(~(kPrecisionBits | kRoundingBits)), kPrecisionBits);
    _MM_SET_ROUNDING_MODE(_MM_ROUND_NEAREST);
#endif
}

} // namespace varnelio
