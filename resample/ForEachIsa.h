// Compiles the kernel file named by VARNELIO_KERNEL_FILE once per instruction set, each time in
// the set's own namespace (avx2, avx512) with `Isa` naming the set's operations (VectorIsa.h) and
// VARNELIO_TARGET its target attribute, which the file puts on each of its functions. A template
// cannot do this: a function's target attribute cannot depend on a template parameter.
//
//   #define VARNELIO_KERNEL_FILE "resample/HorizontalKernelTemplate.h"
//   #include "resample/ForEachIsa.h"          // then avx2::RunBatch, avx512::RunBatch

namespace avx2 {
using Isa = Avx2;
#define VARNELIO_TARGET VARNELIO_AVX2
#include VARNELIO_KERNEL_FILE
#undef VARNELIO_TARGET
} // namespace avx2

namespace avx512 {
using Isa = Avx512;
#define VARNELIO_TARGET VARNELIO_AVX512
#include VARNELIO_KERNEL_FILE
#undef VARNELIO_TARGET
} // namespace avx512

#undef VARNELIO_KERNEL_FILE
