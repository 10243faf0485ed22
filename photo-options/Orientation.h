#pragma once
// Turning a picture upright as a camera's orientation tag says. The tag's eight values tell where
// the stored picture's first row and first column belong on screen: 1 as stored, 2 mirrored left
// to right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored along the main diagonal,
// 6 turned a quarter clockwise, 7 mirrored along the other diagonal, 8 turned a quarter
// anticlockwise. Values 5 to 8 swap width and height (SwapsSides, Finishing.h); anything outside 1
// to 8 counts as 1.
//
//   TBitmap upright = TurnUpright(resampled, 6);   // 450 x 600 from 600 x 450

#include "TBitmap.h"

namespace varnelio {

// A pf24bit copy of the picture (which must be pf24bit), turned.
TBitmap TurnUpright(const TBitmap& picture, int orientation);

} // namespace varnelio
