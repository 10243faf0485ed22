/*
 * Checks what the photo options do to JPEG versions made by the batch: turning, camera data,
 * dates, byte budgets and smaller encodings. Each test writes its photos to a temporary folder,
 * converts them in-process through Run, then reads the report and the files. The window's own
 * export serves as the byte-for-byte reference for options that must change nothing. Run always
 * overwrites, so a test can convert the same photo repeatedly and must read each result before the
 * next run replaces it.
 */
#include "cli/BatchRunner.h"
#include "photo-options/Orientation.h"
#include "pipeline/JpegDecoder.h"
#include "pipeline/PhotoImport.h"
#include "pipeline/WebExport.h"
#include "platform/core/FileBytes.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/RawExif.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowRoute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

// Builds a BMP of noise at 3 bytes a pixel. A BMP of positive height stores its bottom row first,
// hence the loop from height - 1 down to 0; in the other order the picture would be upside down.
std::vector<std::uint8_t> NoiseBmp(int width, int height) {
    const TBitmap bitmap = test::NoiseBitmap(width, height, 4);
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = height - 1; y >= 0; --y) {
        rows.emplace_back(bitmap.ScanLine(y), bitmap.ScanLine(y) + 3 * width);
    }
    test::BmpFields fields;
    fields.width = width;
    fields.height = height;
    fields.pixels = test::Rows(rows);
    return test::BuildBmp(fields);
}

class BatchPhotoOptions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterPhotoFormats(); }

    std::string PhonePhoto(const std::string& name) {
        const std::string path = dir_.File(name);
        test::WritePhonePhoto(path);
        return path;
    }

    std::string Run(BatchOptions options, std::vector<std::string> photos) {
        options.kernel = FindKernel("Mitchell");
        options.photos = std::move(photos);
        options.jobs = 2;
        // Without this, a second run on the same photo would be skipped as already converted, and
        // the test would read the previous run's bytes.
        options.overwrite = true;
        std::ostringstream out;
        RunBatch(options, out, out, false);
        return out.str();
    }

    test::TempDir dir_;
};

// Turns on several options at once and checks that they hold together. The photo is 60 x 80
// upright, so a longest side of 60 gives 45 x 60, and the budget has to push the quality below the
// 90 asked for.
TEST_F(BatchPhotoOptions, PhonePortraitComesOutUprightWithItsDateAndCameraDataAndTheQualityChosen) {
    const std::string photo = PhonePhoto("phone.jpg");
    BatchOptions options;
    options.sizes = {60};
    options.quality = 90;
    options.photo.autoOrient = true;
    options.photo.keepExif = true;
    options.keepDates = true;
    options.photo.maxBytes = 1500;
    const std::string out = Run(options, {photo});
    const std::string web = dir_.File("phone_web.jpg");
    const auto bytes = ReadWholeFile(web);
    EXPECT_LE(bytes.size(), 1500u);
    // The offset of 11 counts bytes: the accented letter takes two in UTF-8. The quality is the
    // last field, so it ends at the line break.
    const std::string quality =
        out.substr(out.find(", qualité ") + 11, out.find('\n') - out.find(", qualité ") - 11);
    EXPECT_LT(std::stoi(quality), 90) << out;
    EXPECT_EQ(out.substr(0, out.find('\n')),
              photo + " -> " + web + " : 60 x 80, " + std::to_string(fs::file_size(photo)) +
                  " octets -> 45 x 60, " + std::to_string(bytes.size()) + " octets, qualité " + quality);
    EXPECT_NE(out.find("\nAVANT : Largeur = 60, Hauteur = 80, "), std::string::npos) << out;
    EXPECT_NE(out.find("\nAPRES : Largeur = 45, Hauteur = 60, "), std::string::npos) << out;
    const TBitmap decoded = DecodeJpeg(bytes);
    EXPECT_EQ(decoded.Width(), 45);
    EXPECT_EQ(fs::last_write_time(web), fs::last_write_time(photo));
    const auto exif = test::ReadExifOf(bytes);
    // The pixels are already upright, so the tag is reset to 1. The location is dropped even
    // though the camera data is kept.
    EXPECT_EQ(exif.orientation, 1);
    EXPECT_FALSE(exif.gps);
}

TEST_F(BatchPhotoOptions, ABudgetTooSmallFailsAndWritesNothing) {
    const std::string photo = PhonePhoto("tight.jpg");
    BatchOptions options;
    options.photo.maxBytes = 300;
    const std::string out = Run(options, {photo});
    EXPECT_NE(out.find(photo + " : échec : Impossible de tenir en 300 octets : "), std::string::npos) << out;
    // The photo counts as failed, not as skipped, so the summary tells it apart from one already
    // converted.
    EXPECT_NE(out.find("0 convertie, 0 ignorée, 1 en échec"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir_.File("tight_web.jpg")));
}

TEST_F(BatchPhotoOptions, EachOptionChangesOnlyWhatItNames) {
    const std::string photo = PhonePhoto("p.jpg");
    const std::string bmp = dir_.File("b.bmp");
    WriteFileReplacing(bmp, NoiseBmp(50, 40));
    const auto window = test::WindowRouteExport(photo, 600, 25, dir_.File("window.jpg"));
    // Both exports go through the same file; the second replaces it, but the first one's bytes are
    // already held in window.
    const auto windowBmp = test::WindowRouteExport(bmp, 600, 25, dir_.File("window.jpg"));
    // Starts from turning and sRGB both off, then lets one function switch a single option on, so
    // a difference from the window's bytes comes from that option. The bytes are read at once, as
    // the next call overwrites both files.
    const auto run = [&](void (*set)(BatchOptions&)) {
        BatchOptions options;
        options.photo.autoOrient = false;
        options.photo.srgb = false;
        set(options);
        Run(options, {photo, bmp});
        return std::pair{ReadWholeFile(dir_.File("p_web.jpg")), ReadWholeFile(dir_.File("b_web.jpg"))};
    };
    // Photos without a profile, turned by nothing: the default bytes.
    for (const auto set : {+[](BatchOptions&) {}, +[](BatchOptions& o) { o.photo.srgb = true; },
                           +[](BatchOptions& o) { o.keepDates = true; }}) {
        const auto [jpeg, fromBmp] = run(set);
        EXPECT_EQ(jpeg, window);
        EXPECT_EQ(fromBmp, windowBmp);
    }
    // Smaller files with the same pixels, from JPEG and BMP photos alike.
    const auto [optimized, optimizedBmp] = run([](BatchOptions& o) { o.photo.optimize = true; });
    EXPECT_LT(optimized.size(), window.size());
    EXPECT_LT(optimizedBmp.size(), windowBmp.size());
    const TBitmap a = DecodeJpeg(optimized);
    const TBitmap b = DecodeJpeg(window);
    // An infinite ratio means no pixel differs, so the size was saved in the encoding alone and
    // not in quality.
    EXPECT_EQ(test::Psnr(a, b), INFINITY);
    // Upright by default: the tag's turn of the same resampled picture, encoded again.
    const auto [upright, uprightBmp] = run([](BatchOptions& o) { o.photo.autoOrient = true; });
    const TBitmap turned = DecodeJpeg(upright);
    // Stops the test if the sides were not swapped, since the comparison below needs pictures of
    // the same size.
    ASSERT_EQ(turned.Width(), b.Height());
    // The two pictures were compressed in different orientations, so their losses differ and
    // equality cannot be asked for; 30 dB is the floor for calling them the same.
    EXPECT_GE(test::Psnr(turned, TurnUpright(b, 6)), 30.0);
    // The BMP built here has no orientation tag, so turning leaves its bytes as they were.
    EXPECT_EQ(uprightBmp, windowBmp);
    // The camera data alone: the same picture, not turned, with its tag still saying how.
    const auto [withExif, bmpWithExif] = run([](BatchOptions& o) { o.photo.keepExif = true; });
    EXPECT_EQ(test::ReadExifOf(withExif).orientation, 6);
    EXPECT_EQ(test::Psnr(DecodeJpeg(withExif), b), INFINITY);
    EXPECT_EQ(bmpWithExif, windowBmp);
}

// A photo dated past 2262 (beyond what a file_time_type holds) keeps its date.
TEST_F(BatchPhotoOptions, DatesFarAheadAreKept) {
    const std::string photo = dir_.File("future.jpg");
    WriteJpegFile(test::NoiseBitmap(20, 15, 3), photo, 90);
    // The first entry leaves the access time alone; the second sets the modification time. The
    // system call is used because the standard library's file time could not express this date.
    const timespec far[2] = {{0, UTIME_OMIT}, {10413792000, 5}}; // 2300-01-01
    ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), far, 0), 0);
    BatchOptions options;
    options.keepDates = true;
    const std::string out = Run(options, {photo});
    EXPECT_NE(out.find("1 convertie"), std::string::npos) << out;
    struct stat web {};
    // Read back with stat for the same reason as it was set with utimensat. Only the whole seconds
    // are compared.
    ASSERT_EQ(::stat(dir_.File("future_web.jpg").c_str(), &web), 0);
    EXPECT_EQ(web.st_mtim.tv_sec, 10413792000);
}

// Hostile camera data (2,700 entries claiming the same 32,000 bytes) does not stop the photo: it
// converts without them, and its line says so.
TEST_F(BatchPhotoOptions, CameraDataThatWouldExpandIsLeftOutAndSaidSo) {
    const std::string photo = dir_.File("hostile.jpg");
    WriteFileReplacing(photo, test::MakePhoto(test::NoiseBitmap(40, 30, 5),
                                              test::OverlappingClaimsExif(2700, 32000, false), {}));
    BatchOptions options;
    options.photo.keepExif = true;
    options.photo.autoOrient = true;
    const std::string out = Run(options, {photo});
    EXPECT_NE(
        out.find(" octets, données de l'appareil non conservées : leurs entrées annoncent plus d'octets que "
                 "leur segment n'en contient\n"),
        std::string::npos)
        << out;
    // Although keeping the camera data was asked for, the version must hold none at all, not a
    // shortened part.
    EXPECT_FALSE(test::ReadExifOf(ReadWholeFile(dir_.File("hostile_web.jpg"))).present);
}

} // namespace
} // namespace varnelio
