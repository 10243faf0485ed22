#pragma once
// Which vector instructions the fast passes may use. Every level gives the same bytes; tests run
// each level the machine has against the exact reference.

namespace varnelio {

enum class SimdLevel { Scalar, Avx2, Avx512 };

// The best level this processor runs.
SimdLevel DetectSimdLevel();
// DetectSimdLevel() unless VARNELIO_SIMD names a lower one ("scalar", "avx2").
SimdLevel DefaultSimdLevel();

} // namespace varnelio
