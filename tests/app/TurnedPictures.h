#pragma once
// Pictures that show where their corners went: each quarter of a different colour, read back a
// few pixels in from each corner of a web version.
//
//   TBitmap stored = Quarters(80, 60);                     // red, green / blue, white
//   EXPECT_EQ(QuarterAt(web, Corner::TopRight), "rouge");  // turned a quarter clockwise

#include "platform/core/TBitmap.h"

#include <string>

namespace varnelio::test {

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// Red top left, green top right, blue bottom left, white bottom right.
TBitmap Quarters(int width, int height);

// The quarter colour nearest to the picture's pixel six pixels in from the corner: "rouge", "vert",
// "bleu" or "blanc".
std::string QuarterAt(const TBitmap& picture, Corner corner);

// Where EXIF orientation `tag` (1 to 8) shows the stored picture's top-left and top-right corners.
struct TurnedCorners {
    Corner storedTopLeft;
    Corner storedTopRight;
};
TurnedCorners CornersShownBy(int tag);

} // namespace varnelio::test
