#pragma once
// Tap lists: for each destination pixel along one axis, the source pixels that contribute to it
// and their weights, in the order they were computed. Weights are kept as computed (not
// normalised) and a source index may appear twice.
//
//   float s = AxisScale(5, 3);                                   // 2
//   auto lists = BuildTapLists(5, 3, s, MitchellKernel, 2.0f);   // lists[1]: (1,-0.0347) (0,0.5347)...
//
// Borders: an index left of the source is mirrored on the edge pixel (-1 -> 1), an index right
// of it on the edge's outer side (S -> S-1). The mirror is applied once; an index that still lies
// outside (a reach wider than the source) is clamped to the nearest edge pixel, so no tap ever
// reads outside the source.
//
// The lists are made only where the floating-point modes are those the resampler's arithmetic
// needs (ExactArithmeticInForce); elsewhere BuildTapLists throws std::runtime_error.
//
// Destination sides of 0 or 1: D == 0 gives no lists. D == 1 with S >= 2 (where AxisScale gives
// 0, a scale the reducing set-up cannot take) gives one list holding every source pixel with the
// weight single(1 / S): the pixel is the mean of the axis, whatever the kernel.

#include "resample/Kernels.h"

#include <cstdint>
#include <vector>

namespace varnelio {

struct TTap {
    std::int32_t SourceIndex;
    float Weight;
};

struct TTapList {
    std::int32_t Count = 0;
    // Storage holds at least TapCapacity(...) taps and never grows while filled.
    std::vector<TTap> Taps;
};

// single(D / S) when S == 1, otherwise single((D - 1) / (S - 1)).
float AxisScale(int destination, int source);

// Trunc(R * 2 + 1) when enlarging (s >= 1), Trunc(single(R / s) * 2 + 1) when reducing.
int TapCapacity(float scale, float radius);

std::vector<TTapList> BuildTapLists(int destination, int source, float scale, TKernelFunc kernel,
                                    float radius);

// Throws BuildTapLists' error where the floating-point modes are not the ones it needs.
void RequireExactArithmetic();

} // namespace varnelio
