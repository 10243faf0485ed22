#include "pipeline/VersionShape.h"
#include "pipeline/AttentionCrop.h"
#include "tests/support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace varnelio {
namespace {

std::string Text(TSize size) {
    return std::to_string(size.Width) + " x " + std::to_string(size.Height);
}

std::string Text(SourceWindow w) {
    return "{" + std::to_string(w.x) + ", " + std::to_string(w.y) + ", " + std::to_string(w.width) + ", " +
           std::to_string(w.height) + "}";
}

bool Same(SourceWindow a, SourceWindow b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The rule's exact values: the side that binds is the box's, the other rounded with halves up
// (where halves to even would differ), never below 1.
TEST(VersionShape, FitAndFillRoundHalvesUpInIntegers) {
    const struct {
        TSize photo;
        int width, height;
        TSize fit, crop;
    } cases[] = {
        {{4000, 3000}, 1200, 630, {840, 630}, {4000, 2100}},
        {{3000, 4000}, 1200, 630, {473, 630}, {3000, 1575}}, // 472.5 up; 1575 exact
        {{20, 13}, 10, 10, {10, 7}, {13, 13}},               // 6.5 up, not to 6
        {{5, 5}, 2, 1, {1, 1}, {5, 3}},                      // the crop's 2.5 up, not to 2
        {{13, 20}, 10, 10, {7, 10}, {13, 13}},
        {{1200, 630}, 1200, 630, {1200, 630}, {1200, 630}}, // the box's own shape: no crop
        {{600, 315}, 1200, 630, {1200, 630}, {600, 315}},   // enlarged to fit
        {{16384, 1}, 100, 100, {100, 1}, {1, 1}},           // 0.006 raised to 1 both ways
        {{1, 1000}, 1000, 1, {1, 1}, {1, 1}},
        {{7, 3}, 16384, 1, {2, 1}, {7, 1}}, // the crop's 0.0004 raised to 1
    };
    for (const auto& c : cases) {
        const std::string what =
            Text(c.photo) + " in " + std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(FitInBox(c.photo, c.width, c.height), c.fit)
            << what << ": " << Text(FitInBox(c.photo, c.width, c.height));
        EXPECT_EQ(FillCrop(c.photo, c.width, c.height), c.crop)
            << what << ": " << Text(FillCrop(c.photo, c.width, c.height));
    }
}

// Each gravity places the crop of a landscape and of a portrait photo: along the cropped side
// only, the centre being the excess's half rounded down; the other sides centre it.
TEST(VersionShape, EveryGravityPlacesTheCropAlongTheCroppedSide) {
    const struct {
        Gravity gravity;
        SourceWindow wide, tall; // 401 x 300 and 300 x 401 photos into a 100x100 box
    } cases[] = {
        {Gravity::Centre, {50, 0, 300, 300}, {0, 50, 300, 300}},
        {Gravity::Left, {0, 0, 300, 300}, {0, 50, 300, 300}},
        {Gravity::Right, {101, 0, 300, 300}, {0, 50, 300, 300}},
        {Gravity::Top, {50, 0, 300, 300}, {0, 0, 300, 300}},
        {Gravity::Bottom, {50, 0, 300, 300}, {0, 101, 300, 300}},
    };
    for (const auto& c : cases) {
        ConversionOptions options;
        options.boxFit = BoxFit::Fill;
        options.gravity = c.gravity;
        const WebSize box = WebSize::Box(100, 100);
        const VersionShape wide = ShapeOf({401, 300}, {401, 300}, 1, box, options);
        const VersionShape tall = ShapeOf({300, 401}, {300, 401}, 1, box, options);
        EXPECT_TRUE(Same(wide.crop, c.wide)) << static_cast<int>(c.gravity) << ": " << Text(wide.crop);
        EXPECT_TRUE(Same(tall.crop, c.tall)) << static_cast<int>(c.gravity) << ": " << Text(tall.crop);
        EXPECT_EQ(wide.size, (TSize{100, 100}));
        EXPECT_FALSE(wide.placedByDetail);
    }
}

// The box and the gravity are the upright picture's: for each turn, the stored window under the
// upright one's top part (gravity top) of a photo shown 401 x 300, and the size resampled to in the
// stored picture.
TEST(VersionShape, BoxesAndGravitiesAreThoseOfThePhotoSeenUpright) {
    const struct {
        int orientation;
        TSize stored;
        SourceWindow crop;
    } cases[] = {
        {1, {300, 401}, {0, 0, 300, 200}},   {2, {300, 401}, {0, 0, 300, 200}},
        {3, {300, 401}, {0, 201, 300, 200}}, {4, {300, 401}, {0, 201, 300, 200}},
        {5, {401, 300}, {0, 0, 200, 300}},   {6, {401, 300}, {0, 0, 200, 300}},
        {7, {401, 300}, {201, 0, 200, 300}}, {8, {401, 300}, {201, 0, 200, 300}},
    };
    for (const auto& c : cases) {
        ConversionOptions options;
        options.boxFit = BoxFit::Fill;
        options.gravity = Gravity::Top;
        // Upright 300 x 401 into 300x200: the crop is 300 x 200, at the top.
        const VersionShape shape = ShapeOf(c.stored, c.stored, c.orientation, WebSize::Box(60, 40), options);
        EXPECT_TRUE(Same(shape.crop, c.crop)) << c.orientation << ": " << Text(shape.crop);
        EXPECT_EQ(UprightSize(shape.size, c.orientation), (TSize{60, 40})) << c.orientation;
        options.boxFit = BoxFit::Fit;
        const VersionShape fit = ShapeOf(c.stored, c.stored, c.orientation, WebSize::Box(60, 40), options);
        EXPECT_EQ(UprightSize(fit.size, c.orientation), (TSize{30, 40})) << c.orientation;
        EXPECT_EQ(fit.crop.width, 0);
    }
}

// Shrink-only keeps a photo that fits its box, a fill whose crop fits, and a longer side the photo
// does not exceed, at their own sizes; one pixel more is resampled.
TEST(VersionShape, ShrinkOnlyKeepsWhatFitsItsBoxAtItsOwnSize) {
    ConversionOptions options;
    options.shrinkOnly = true;
    const struct {
        BoxFit fit;
        WebSize size;
        TSize photo;
        bool kept;
        TSize result;
    } cases[] = {
        {BoxFit::Fit, WebSize::Box(1200, 630), {1200, 600}, true, {1200, 600}},
        {BoxFit::Fit, WebSize::Box(1200, 630), {1201, 600}, false, {1200, 600}},
        {BoxFit::Fit, WebSize::Box(1200, 630), {600, 631}, false, {599, 630}},
        {BoxFit::Fill, WebSize::Box(100, 100), {300, 100}, true, {100, 100}},
        {BoxFit::Fill, WebSize::Box(100, 100), {300, 80}, true, {80, 80}},
        {BoxFit::Fill, WebSize::Box(100, 100), {300, 101}, false, {100, 100}},
        {BoxFit::Fit, 600, {600, 400}, true, {600, 400}},
        {BoxFit::Fit, 600, {601, 400}, false, {600, 399}},
    };
    for (const auto& c : cases) {
        options.boxFit = c.fit;
        const VersionShape shape = ShapeOf(c.photo, c.photo, 1, c.size, options);
        EXPECT_EQ(shape.kept, c.kept) << c.size.Text() << " " << Text(c.photo);
        EXPECT_EQ(shape.size, c.result) << c.size.Text() << " " << Text(c.photo) << ": " << Text(shape.size);
    }
}

// A grey picture with a small patch of noise: the crop takes the patch, centred within the
// places that hold all of it, along either side.
TEST(AttentionCrop, FindsASmallDetailedSubjectOnAFlatBackground) {
    const auto withPatch = [](int width, int height, int x, int y) {
        TBitmap picture = test::SolidBitmap(width, height, 120, 130, 140);
        const TBitmap patch = test::NoiseBitmap(12, 12, 5);
        for (int row = 0; row < 12; ++row) {
            std::memcpy(picture.ScanLine(y + row) + 3 * x, patch.ScanLine(row), 12 * 3);
        }
        return picture;
    };
    // The patch's detail reaches one pixel beyond it: columns 299 to 312 of 400. The windows of 200
    // that hold them all start from 113 to 200, the last place there is: their middle is 156.
    const SourceWindow across = PlaceByDetail(withPatch(400, 200, 300, 90), {100, 0, 200, 200});
    EXPECT_TRUE(Same(across, {156, 0, 200, 200})) << Text(across);
    const SourceWindow down = PlaceByDetail(withPatch(150, 500, 70, 10), {0, 175, 150, 150});
    // Rows 9 to 22 of the patch's detail: windows from 0 to 9 hold them all; their middle is 4.
    EXPECT_TRUE(Same(down, {0, 4, 150, 150})) << Text(down);
    const SourceWindow flat = PlaceByDetail(test::SolidBitmap(401, 100, 9, 9, 9), {0, 0, 100, 100});
    EXPECT_TRUE(Same(flat, {150, 0, 100, 100})) << Text(flat);
    const SourceWindow whole = PlaceByDetail(test::NoiseBitmap(50, 40, 1), {0, 0, 50, 40});
    EXPECT_TRUE(Same(whole, {0, 0, 50, 40})) << Text(whole);
}

} // namespace
} // namespace varnelio
