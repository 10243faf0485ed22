#pragma once
// Turning a picture upright as a camera's orientation tag says. The tag's eight values tell where
// the stored picture's first row and first column belong on screen: 1 as stored, 2 mirrored left
// to right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored along the main diagonal,
// 6 turned a quarter clockwise, 7 mirrored along the other diagonal, 8 turned a quarter
// anticlockwise. Values 5 to 8 swap width and height (SwapsSides, Finishing.h); anything outside 1
// to 8 counts as 1.
//
//   TBitmap upright = TurnUpright(resampled, 6);   // 450 x 600 from 600 x 450
//   TurnUprightInPlace(resampled, 6);               // the same pixels, without a second picture

#include "platform/core/TBitmap.h"
#include "platform/core/TSize.h"

#include <cstdint>

namespace varnelio {

// A pf24bit copy of the picture (which must be pf24bit), turned.
TBitmap TurnUpright(const TBitmap& picture, int orientation);

// The same turn over the picture's own memory: each pixel is moved along the cycle of places it
// belongs to, so that a picture near the memory limit can still be turned. Slower than a copy on
// large pictures, whose memory it walks out of order.
void TurnUprightInPlace(TBitmap& picture, int orientation);
// What the turn in place holds beyond the picture at most, for a picture of this size: one bit per
// pixel to mark those already moved, and the few bytes the rows' padding may grow by.
std::int64_t TurnInPlaceBytes(TSize picture);

// Turns the picture by a copy while the copy is small (kTurnCopyBytes), in place beyond.
void TurnUprightWithin(TBitmap& picture, int orientation);
inline constexpr std::int64_t kTurnCopyBytes = std::int64_t{64} << 20;
// What TurnUprightWithin holds beyond the picture at most.
std::int64_t TurnBytes(TSize picture);

} // namespace varnelio
