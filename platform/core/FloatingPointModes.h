#pragma once
// The floating-point modes the resampler and the size rule need, set for the calling thread: the
// x87's precision control at 64 bits (Windows starts its threads at 53) and, where asked, rounding
// to nearest in both the x87 and SSE units. Elsewhere than on x86 nothing changes.
//
//   UseExtendedPrecision();        // a thread that may have been started at 53 bits
//   UseExactFloatingPointModes();  // a thread of our own, at its start

namespace varnelio {

// The precision only: a rounding mode the thread's owner chose is left for the check to refuse.
void UseExtendedPrecision();

// Precision and rounding to nearest.
void UseExactFloatingPointModes();

} // namespace varnelio
