/*
 * Paints a picture in four differently coloured quarters and reads a corner's colour back by name,
 * so that a test can tell how the picture was turned. Painting and reading share one colour table,
 * whose order ties each colour to its quarter. A second table, indexed by orientation tag, gives
 * the corners to look in.
 */
#include "tests/app/TurnedPictures.h"

#include <array>
#include <cstdlib>

namespace varnelio::test {

namespace {

struct Quarter {
    const char* name;
    std::array<int, 3> bgr;
};

// Listed left to right, top row first, as the index in Quarters counts them, with the bytes in
// blue, green, red order.
constexpr Quarter kQuarters[] = {
    {"rouge", {0, 0, 255}}, {"vert", {0, 255, 0}}, {"bleu", {255, 0, 0}}, {"blanc", {255, 255, 255}}};

} // namespace

TBitmap Quarters(int width, int height) {
    TBitmap picture;
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    picture.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // The lower half adds 2 and the right half adds 1: in an 80 by 60 picture, x = 50, y =
            // 10 gives entry 1, "vert".
            const Quarter& quarter = kQuarters[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
            for (int c = 0; c < 3; ++c) {
                row[3 * x + c] = static_cast<std::uint8_t>(quarter.bgr[static_cast<std::size_t>(c)]);
            }
        }
    }
    return picture;
}

std::string QuarterAt(const TBitmap& picture, Corner corner) {
    // Both sides of the picture must be at least 7 pixels long, or the pixel falls outside it.
    constexpr int in = 6;
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    const int x = right ? picture.Width() - 1 - in : in;
    const int y = bottom ? picture.Height() - 1 - in : in;
    const std::uint8_t* pixel = picture.ScanLine(y) + 3 * x;
    const Quarter* nearest = nullptr;
    int best = 0;
    // JPEG shifts colours a little, so the smallest sum of differences wins: bytes 10, 8, 240 lie
    // 10 + 8 + 15 = 33 from "rouge".
    for (const Quarter& quarter : kQuarters) {
        int distance = 0;
        for (int c = 0; c < 3; ++c) {
            distance += std::abs(pixel[c] - quarter.bgr[static_cast<std::size_t>(c)]);
        }
        if (nearest == nullptr || distance < best) {
            nearest = &quarter;
            best = distance;
        }
    }
    return nearest->name;
}

TurnedCorners CornersShownBy(int tag) {
    using enum Corner;
    // The tag says where the stored first row and first column are shown.
    constexpr TurnedCorners kShown[] = {
        {TopLeft, TopRight},   {TopRight, TopLeft},     {BottomRight, BottomLeft}, {BottomLeft, BottomRight},
        {TopLeft, BottomLeft}, {TopRight, BottomRight}, {BottomRight, TopRight},   {BottomLeft, TopLeft},
    };
    return kShown[tag - 1];
}

} // namespace varnelio::test
