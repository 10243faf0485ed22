#include "encoders/AvifCodec.h"
#include "formats/BatchPhotoFormats.h"
#include "tests/formats/ReadBack.h"
#include "tests/support/Corpus.h"
#include "tests/support/HeifFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace varnelio {
namespace {

using test::AvifPicture;
using test::Bgr;

// Colours that change quickly in both directions, so that chroma interpolated from the wrong rows
// or a picture turned the wrong way shows.
std::vector<std::uint8_t> Colourful(int width, int height) {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>(x * 255 / (width - 1)),
                                   static_cast<std::uint8_t>((y * 37 + x * 11) % 256),
                                   static_cast<std::uint8_t>(y * 255 / (height - 1))});
        }
    }
    return rgb;
}

int LargestDifference(const test::ReadBack& a, const test::ReadBack& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        largest = std::max(largest, std::abs(a.pixels[i] - b.pixels[i]));
    }
    return largest;
}

TEST(AvifReader, PixelsAreLibavifsOwnInEveryBandOfRows) {
    // 101 rows: bands of 32 rows and a short last one, each converted apart.
    for (const bool subsampled : {true, false}) {
        SCOPED_TRACE(subsampled ? "4:2:0" : "4:4:4");
        const AvifPicture p{.width = 70, .height = 101, .subsampled = subsampled, .rgb = Colourful(70, 101)};
        const std::vector<std::uint8_t> file = test::MakeAvif(p);
        const test::ReadBack back = test::ReadThrough(AvifPhotoFormat(), file);
        const TBitmap whole = DecodeAvif(file); // libavif's conversion of the whole picture, as avifdec's
        ASSERT_EQ(back.stored, (TSize{whole.Width(), whole.Height()}));
        int different = 0;
        for (int y = 0; y < whole.Height(); ++y) {
            for (int x = 0; x < whole.Width(); ++x) {
                const std::uint8_t* want = whole.ScanLine(y) + 3 * x;
                different += back.At(x, y) != Bgr{want[0], want[1], want[2]} ? 1 : 0;
            }
        }
        EXPECT_EQ(different, 0);
    }
}

TEST(AvifReader, CropRotationAndMirrorComeAsLibheifAppliesThem) {
    // 4:4:4, where libavif and libheif make the same colours of the same samples.
    AvifPicture p{.width = 48, .height = 32, .subsampled = false, .rgb = Colourful(48, 32)};
    for (const bool crop : {false, true}) {
        for (int turns = 0; turns < 4; ++turns) {
            for (int mirror = -1; mirror <= 1; ++mirror) {
                SCOPED_TRACE(std::to_string(turns) + " turns, mirror " + std::to_string(mirror) +
                             (crop ? ", cropped" : ""));
                p.cropX = crop ? 6 : 0;
                p.cropY = crop ? 4 : 0;
                p.cropWidth = crop ? 30 : 0;
                p.cropHeight = crop ? 20 : 0;
                p.quarterTurns = turns;
                p.mirror = mirror;
                const std::vector<std::uint8_t> file = test::MakeAvif(p);
                const test::ReadBack ours = test::ReadThrough(AvifPhotoFormat(), file);
                const test::ReadBack libheif = test::ReadThrough(HeifPhotoFormat(), file);
                ASSERT_EQ(ours.stored, libheif.stored);
                EXPECT_TRUE(ours.metadata.upright);
                EXPECT_LE(LargestDifference(ours, libheif), 2);
            }
        }
    }
}

TEST(AvifReader, FilesLibavifRefusesAreReadByLibheifOrFromTheirTiles) {
    const struct {
        const char* name;
        TSize size;
        bool whiteCorner; // transparent there, laid on white
    } cases[] = {
        // Colours by a matrix libavif 0.11 cannot convert: libheif reads it.
        {"paris_ycgco_re.avif", {403, 302}, false},
        // Grids neither reads whole: a tile listed twice, tiles of 4:4:4 and 4:2:0, and a grid with
        // an alpha grid (its transparent corner laid on white).
        {"sofa_grid1x5_420_dimg_repeat.avif", {1024, 770}, false},
        {"grid_cell0_444_cell1_420.avif", {128, 64}, false},
        {"color_grid_alpha_grid_tile_shared_in_dimg.avif", {80, 80}, true},
    };
    const auto files = test::CorpusFiles("avif", {".avif"});
    if (files.empty()) {
        GTEST_SKIP() << "photo corpus absent";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path =
            std::find_if(files.begin(), files.end(), [&c](const auto& f) { return f.filename() == c.name; });
        ASSERT_NE(path, files.end());
        std::FILE* file = std::fopen(path->c_str(), "rb");
        ASSERT_NE(file, nullptr);
        std::vector<std::uint8_t> bytes;
        for (int b; (b = std::fgetc(file)) != EOF;) {
            bytes.push_back(static_cast<std::uint8_t>(b));
        }
        std::fclose(file);
        const test::ReadBack back = test::ReadThrough(AvifPhotoFormat(), bytes);
        EXPECT_EQ(back.stored, c.size);
        if (c.whiteCorner) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(back.At(0, 0)[k], 250) << k;
            }
        }
    }
}

TEST(AvifReader, CameraDataStartsAtItsTiffHeaderWhereverTheItemPutsIt) {
    // Three bytes before the TIFF header, which the item's first four bytes count.
    const auto files = test::CorpusFiles("avif", {".avif"});
    const auto path = std::find_if(files.begin(), files.end(), [](const auto& f) {
        return f.filename() == "paris_exif_non_zero_tiff_offset.avif";
    });
    if (path == files.end()) {
        GTEST_SKIP() << "photo corpus absent";
    }
    std::FILE* file = std::fopen(path->c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<std::uint8_t> bytes;
    for (int b; (b = std::fgetc(file)) != EOF;) {
        bytes.push_back(static_cast<std::uint8_t>(b));
    }
    std::fclose(file);
    const test::ReadBack back = test::ReadThrough(AvifPhotoFormat(), bytes, {.keepMetadata = true});
    const std::string exif(back.metadata.exif.begin(), back.metadata.exif.end());
    EXPECT_EQ(exif.substr(0, 10), std::string("Exif\0\0II*\0", 10));
    EXPECT_NE(exif.find("Pixel 4a"), std::string::npos);
}

} // namespace
} // namespace varnelio
