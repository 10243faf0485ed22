/*
 * Checks the conversion between bitmaps and Qt images in both directions, then how the view
 * follows its picture in size and transparency. The view tests change the picture through
 * Picture() and call PictureChanged before they look at the result.
 */
#include "platform/qt/TImage.h"
#include "platform/qt/BitmapImage.h"
#include "tests/support/SyntheticImages.h"

#include <gtest/gtest.h>

namespace varnelio {
namespace {

TEST(BitmapImage, BlueGreenRedBytesBecomeTheRightColours) {
    TBitmap bitmap = test::SolidBitmap(3, 2, 10, 20, 30);
    // Pixels take 3 bytes, so the third one starts at offset 2 * 3 = 6. Changing a single corner
    // makes flipped rows or mirrored columns show.
    bitmap.ScanLine(1)[6] = 200; // blue of the last pixel of the bottom row
    const QImage image = ImageFromGraphic(bitmap);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(0, 0), qRgb(30, 20, 10));
    EXPECT_EQ(image.pixel(2, 1), qRgb(30, 20, 200));

    const TBitmap back = BitmapFromImage(image);
    ASSERT_EQ(back.Width(), 3);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(test::RowText(back, y), test::RowText(bitmap, y));
    }
}

TEST(TImage, AutoSizeTakesThePicturesSize) {
    TImage view;
    view.resize(375, 217);
    view.setAutoSize(true);
    view.Picture().SetGraphic(std::make_unique<TBitmap>(test::GradientBitmap(640, 427)));
    view.PictureChanged();
    EXPECT_EQ(view.size(), QSize(640, 427));
    view.Picture().Clear();
    view.PictureChanged();
    EXPECT_EQ(view.size(), QSize(0, 0));
    EXPECT_TRUE(view.Shown().isNull());
}

TEST(TImage, WithoutAutoSizeTheViewKeepsItsSize) {
    TImage view;
    view.resize(87, 89);
    view.Picture().SetGraphic(std::make_unique<TBitmap>(test::GradientBitmap(640, 427)));
    view.PictureChanged();
    EXPECT_EQ(view.size(), QSize(87, 89));
}

TEST(TImage, TransparentLetsTheColourOfTheBottomLeftPixelThrough) {
    TBitmap logo = test::SolidBitmap(4, 3, 255, 255, 255);
    // One changed byte is enough to make the pixel differ from the white key colour, so it must
    // stay opaque.
    logo.ScanLine(0)[3] = 0; // pixel (1, 0) is not white
    TImage view;
    view.Picture().SetGraphic(std::make_unique<TBitmap>(logo));
    view.PictureChanged();
    EXPECT_EQ(qAlpha(view.Shown().pixel(0, 2)), 255);

    // No PictureChanged follows: the setter itself has to bring the shown image up to date.
    view.setTransparent(true);
    const QImage& shown = view.Shown();
    EXPECT_EQ(qAlpha(shown.pixel(0, 2)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(3, 0)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(1, 0)), 255);
}

} // namespace
} // namespace varnelio
