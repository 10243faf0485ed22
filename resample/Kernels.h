#pragma once
// The seven filter kernels and the table that names them. A kernel maps a single-precision
// distance (in kernel units) to a single-precision weight; each step is computed in extended
// precision and rounded to single wherever the value is stored.
//
//   const TKernelEntry* mitchell = FindKernel("Mitchell");   // null for an unknown name
//   float w = mitchell->Kernel(0.5f);                        // 0.5347222f

#include <array>
#include <string_view>

namespace varnelio {

using TKernelFunc = float (*)(float x);

struct TKernelEntry {
    const char* Name;
    TKernelFunc Kernel;
    float Radius;
};

float BoxKernel(float x);
float TriangleKernel(float x);
float HermiteKernel(float x);
float BellKernel(float x);
float BSplineKernel(float x);
float SincPi(float x);
float Lanczos3Kernel(float x);
float MitchellKernel(float x);

extern const std::array<TKernelEntry, 7> KernelTable;

// The entry of that exact name, or null.
const TKernelEntry* FindKernel(std::string_view name);
// Mitchell's entry: the window's kernel, and every conversion's unless another is asked for.
const TKernelEntry& DefaultKernel();
// "Box, Triangle, ..." for messages listing the valid names.
const char* KernelNames();

} // namespace varnelio
