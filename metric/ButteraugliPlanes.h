#pragma once
// The two steps libjxl 0.7's public Butteraugli API (JxlButteraugliCompute) takes around the
// comparison itself, with the same arithmetic, so that a comparer built on libjxl's own comparator
// gives the API's distances: 8-bit sRGB samples made linear planes, and the map of differences
// reduced to its 3-norm.
//
//   jxl::Image3F linear = LinearPlanes(picture);     // red, green, blue planes, 0 to 1
//   double distance = ThreeNorm(diffmap);

#include "platform/core/TBitmap.h"

#include "lib/jxl/image.h"

namespace varnelio {

// A pf24bit picture's samples as linear light: v / 255 through sRGB's curve as libjxl computes it.
jxl::Image3F LinearPlanes(const TBitmap& picture);

// The mean of the cubes' cube root, of the sixth powers' sixth root and of the twelfth powers'
// twelfth root, over the map's pixels (libjxl's ComputeDistanceP at p = 3).
double ThreeNorm(const jxl::ImageF& diffmap);

} // namespace varnelio
