/*
 * Checks that converting a JPEG by streaming, from memory or from a file, gives byte for byte what
 * loading, flattening and exporting it gives. The comparison runs the window's route first, which
 * also leaves the photo in the fixture's temporary folder, then runs the streaming calls on the
 * same input with one and with two threads. Generated JPEGs, one cut short and a sample of the
 * photo corpus go through it, while unusable inputs have to raise the expected exception types.
 */
#include "StreamingExport.h"
#include "Corpus.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "JpegFixtures.h"
#include "PhotoImport.h"
#include "TempDir.h"
#include "WebExport.h"
#include "WindowRoute.h"

#include <gtest/gtest.h>

#include <fstream>

namespace varnelio {
namespace {

class StreamingExport : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the photo formats are registered before
    // any picture is loaded.
    static void SetUpTestSuite() { RegisterPhotoFormats(); }

    // The window's route: load the file, flatten it, export it.
    std::vector<std::uint8_t> WindowRoute(const std::vector<std::uint8_t>& photo, int longSide, int quality,
                                          const TKernelEntry& kernel) {
        // Writing the photo is a side effect that ExpectSameBytes relies on: photo.jpg stays in
        // dir_ and is read again by the file variant.
        return test::WindowRouteExport(dir_.Write("photo.jpg", photo), longSide, quality,
                                       dir_.File("web.jpg"), kernel);
    }

    void ExpectSameBytes(const std::vector<std::uint8_t>& photo, int longSide, int quality,
                         const char* what) {
        const TKernelEntry& mitchell = *FindKernel("Mitchell");
        // Has to come before the loop, because this call puts photo.jpg in place for
        // ConvertJpegFileStreaming.
        const auto expected = WindowRoute(photo, longSide, quality, mitchell);
        // The expected bytes are computed once and serve both thread counts, so the number of
        // threads must not show in the output.
        for (int threads : {1, 2}) {
            const StreamedPhoto streamed = ConvertJpegStreaming(photo, longSide, quality, mitchell, threads);
            EXPECT_EQ(streamed.jpeg, expected) << what << " at " << longSide << ", " << threads << " threads";
            const StreamedPhoto fromFile =
                ConvertJpegFileStreaming(dir_.File("photo.jpg"), longSide, quality, mitchell, threads);
            EXPECT_EQ(fromFile.jpeg, expected) << what << " from the file at " << longSide << ", " << threads;
        }
    }

    test::TempDir dir_;
};

TEST_F(StreamingExport, GivesTheWindowsBytesForEveryKindOfJpeg) {
    using test::FixtureKind;
    const struct {
        FixtureKind kind;
        int width, height;
        const char* what;
    } cases[] = {
        {FixtureKind::Rgb, 333, 207, "colour"},
        {FixtureKind::ProgressiveRgb, 120, 260, "progressive"},
        {FixtureKind::Grey, 210, 150, "grey"},
        {FixtureKind::AdobeCmyk, 90, 70, "CMYK"},
        {FixtureKind::Rgb, 1, 1, "one pixel"},
        {FixtureKind::Rgb, 1000, 1, "one row"},
        {FixtureKind::Rgb, 2, 61, "two columns"},
        // Tall enough that the ring of intermediate rows wraps around many times.
        {FixtureKind::Rgb, 64, 1500, "tall"},
        {FixtureKind::ProgressiveRgb, 700, 900, "large progressive"},
    };
    for (const auto& c : cases) {
        const auto photo = test::MakeJpeg(c.kind, c.width, c.height);
        // 50 and 600 cover both directions: a 333 x 207 photo shrinks at 50 and grows at 600,
        // while a 1000 x 1 photo shrinks at both.
        for (int longSide : {50, 600}) {
            ExpectSameBytes(photo, longSide, 25, c.what);
        }
    }
}

TEST_F(StreamingExport, AFileCutShortGivesTheSameFilledPicture) {
    auto photo = test::MakeJpeg(test::FixtureKind::Rgb, 300, 200);
    // Only the first half of the bytes is kept, so the end marker is gone. The test asks that both
    // routes fill the lost part alike, not what the filling looks like.
    photo.resize(photo.size() / 2);
    ExpectSameBytes(photo, 100, 40, "cut short");
}

TEST_F(StreamingExport, FailuresAreTheLoadersOnes) {
    const TKernelEntry& mitchell = *FindKernel("Mitchell");
    // Starts with the letters BM instead of the bytes FF D8 that open a JPEG.
    const std::vector<std::uint8_t> notJpeg = {'B', 'M', 1, 2, 3};
    for (int threads : {1, 2}) {
        EXPECT_THROW(ConvertJpegStreaming(notJpeg, 600, 25, mitchell, threads), EJPEG);
        EXPECT_THROW(ConvertJpegFileStreaming(dir_.File("missing.jpg"), 600, 25, mitchell, threads),
                     EFOpenError);
        // A folder given as the file has to fail like a missing file, with the open error and not
        // a JPEG one.
        EXPECT_THROW(ConvertJpegFileStreaming(dir_.Path().string(), 600, 25, mitchell, threads), EFOpenError);
        EXPECT_THROW(ConvertJpegStreaming(test::MakeJpeg(test::FixtureKind::TwoComponents, 8, 8), 600, 25,
                                          mitchell, threads),
                     EJPEGColorSpace);
    }
}

TEST_F(StreamingExport, CameraPhotosGiveTheWindowsBytes) {
    const auto files = test::CorpusFiles("jpeg/tests", {".jpg"});
    if (files.empty()) {
        GTEST_SKIP() << "photo corpus absent";
    }
    // Takes every third photo, so ten files would give indexes 0, 3, 6 and 9.
    for (std::size_t i = 0; i < files.size(); i += 3) {
        ExpectSameBytes(ReadWholeFile(files[i].string()), 600, 25, files[i].c_str());
    }
}

} // namespace
} // namespace varnelio
