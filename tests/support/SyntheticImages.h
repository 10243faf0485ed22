#pragma once
// Small bitmaps made in code for tests: constant fills, seeded noise, gradients.

#include "platform/core/TBitmap.h"

#include <cstdint>
#include <string>

namespace varnelio::test {

TBitmap SolidBitmap(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red);
TBitmap NoiseBitmap(int width, int height, std::uint32_t seed);
TBitmap GradientBitmap(int width, int height);
// Same size and the same bytes in every row.
bool SamePixels(const TBitmap& a, const TBitmap& b);
// "(b,g,r) (b,g,r) ..." of one row, for failure messages.
std::string RowText(const TBitmap& bitmap, int y);

} // namespace varnelio::test
