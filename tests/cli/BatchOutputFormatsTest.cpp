/*
 * Exercises batch conversion to WebP, AVIF and JPEG XL, with JPEG as the reference. Most tests
 * write the phone photo into a temporary folder, convert it in-process through Run, then check the
 * printed French report against the files on disk. The lossless tests call ConvertPhotoFile
 * directly: a first conversion through a special JPEG row leaves its bitmap in receivedByJpeg, a
 * second one encodes losslessly, and the pixels must agree. That bitmap is shared by the whole
 * file, so it has to be read before another conversion goes through the same row. The last test
 * starts the real executable, because it checks exit statuses.
 */
#include "encoders/BatchOutputFormats.h"
#include "cli/BatchOptions.h"
#include "cli/BatchRunner.h"
#include "encoders/AvifCodec.h"
#include "encoders/JxlCodec.h"
#include "encoders/WebpCodec.h"
#include "formats/BatchPhotoFormats.h"
#include "jobs/BatchPlan.h"
#include "jobs/PhotoWalk.h"
#include "pipeline/JpegEncoder.h"
#include "pipeline/PhotoImport.h"
#include "platform/core/FileBytes.h"
#include "tests/cli/BatchProcess.h"
#include "tests/cli/ScaleFixtures.h"
#include "tests/encoders/EncodedExif.h"
#include "tests/support/Corpus.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowRoute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

// JPEG's row, keeping the picture its encoder is handed.
TBitmap receivedByJpeg;
// Each call overwrites receivedByJpeg, without a lock, so only the last picture stays. Conversions
// through this row therefore must not run side by side, and a caller wants a single version per
// conversion.
std::vector<std::uint8_t> KeepAndEncodeJpeg(const TBitmap& picture, int quality,
                                            const EncodeOptions& options) {
    receivedByJpeg = picture;
    return EncodeJpeg(picture, quality, options);
}
// The row is a static because BatchOptions keeps only a pointer to its format: the address has to
// stay valid for as long as the options use it.
const OutputFormat& KeepingJpegFormat() {
    static OutputFormat format = [] {
        OutputFormat row = JpegOutputFormat();
        // The row differs from JPEG's only in how it encodes; its other fields are copied, so the
        // conversion still prepares the picture as it does for JPEG.
        row.encode = KeepAndEncodeJpeg;
        // Only the whole picture can be kept: no rows are taken as they are made.
        row.encodeRows = nullptr;
        return row;
    }();
    return format;
}

class BatchOutputFormats : public ::testing::Test {
protected:
    // Registration is done once for the suite, before a test looks a format up by a photo's path.
    static void SetUpTestSuite() { RegisterPhotoFormats(); }

    std::string PhonePhoto(const std::string& name) {
        const std::string path = dir_.File(name);
        test::WritePhonePhoto(path);
        return path;
    }

    // Takes the options by value, so the kernel, photos and job count set here do not leak into
    // the caller's options, which several tests adjust and run again.
    std::string Run(BatchOptions options, std::vector<std::string> photos) {
        options.kernel = FindKernel("Mitchell");
        options.photos = std::move(photos);
        options.jobs = 2;
        std::ostringstream out;
        // Both streams are the same one, so a test finds reports and failures in one text. The
        // tests judge a run by that text and by the files it leaves.
        RunBatch(options, out, out, false);
        return out.str();
    }

    // The picture the conversion hands the encoder, and what a lossless WebP of it decodes to.
    std::pair<TBitmap, TBitmap> JpegInputAndLosslessWebp(const std::string& photo, BatchOptions options) {
        options.kernel = FindKernel("Mitchell");
        // The lookup's result is dereferenced at once, so the photo must have a registered format.
        const PhotoFormat& format = *FindBatchPhotoFormat(photo);
        options.format = &KeepingJpegFormat();
        // Called for its side effect alone: the result is dropped, and the bitmap handed to the
        // encoder stays in receivedByJpeg.
        ConvertPhotoFile(photo, format, options, 1);
        options.format = &WebpOutputFormat();
        options.lossless = true;
        // The options are those of the JPEG conversion apart from the format and the lossless
        // flag, so a difference in pixels can only come from those two.
        const ConvertedPhoto webp = ConvertPhotoFile(photo, format, options, 2);
        // The bitmap is copied into the pair, so a second call in the same test leaves the first
        // result alone. Only the first version is decoded; at(0) throws when the conversion made
        // none.
        return {receivedByJpeg, DecodeWebp(webp.versions.at(0).bytes)};
    }

    // GoogleTest builds a new fixture object for each test, so tests can reuse file names without
    // meeting each other's outputs.
    test::TempDir dir_;
};

// The phone photo is stored as 80 x 60 and stands upright as 60 x 80. With 70 for the longest
// side, the width is 60 * 70 / 80 = 52.5, and 52 is expected.
TEST_F(BatchOutputFormats, LosslessWebpHoldsExactlyThePictureTheJpegEncoderReceives) {
    const std::string phone = PhonePhoto("phone.jpg");
    BatchOptions turned;
    turned.sizes = {70};
    turned.photo.autoOrient = true;
    turned.photo.srgb = true;
    const auto [jpegInput, webp] = JpegInputAndLosslessWebp(phone, turned);
    EXPECT_EQ(jpegInput.Width(), 52);
    EXPECT_EQ(jpegInput.Height(), 70);
    EXPECT_TRUE(test::SamePixels(jpegInput, webp));

    const std::vector<fs::path> large = test::CorpusFiles("large", {".jpg"});
    // Skipping here still leaves the phone photo's checks above in force; only the large photo's
    // half needs the corpus.
    if (large.empty()) {
        GTEST_SKIP() << "corpus absent";
    }
    const auto [photoInput, photoWebp] = JpegInputAndLosslessWebp(large.front().string(), BatchOptions());
    // With default options the longest side comes out at 600, whichever way the photo lies.
    EXPECT_EQ(std::max(photoInput.Width(), photoInput.Height()), 600);
    EXPECT_TRUE(test::SamePixels(photoInput, photoWebp));
}

// Runs the same photo several times while changing the format, folder, suffix and overwrite flag.
// The order matters: each run relies on the files the earlier ones left.
TEST_F(BatchOutputFormats, WebpVersionsAreNamedSkippedAndPassedOverAsJpegOnesAre) {
    const std::string photo = PhonePhoto("p.jpg");
    BatchOptions options;
    options.photo.autoOrient = false; // the window's pixels, as stored
    options.format = &WebpOutputFormat();
    options.recursive = true;
    const std::string first = Run(options, {dir_.Path().string()});
    const std::string web = dir_.File("p_web.webp");
    // Kept to show, after the second run, that the skipped version was not rewritten.
    const auto bytes = ReadWholeFile(web);
    // The first line is compared whole. The small photo is enlarged: 600 / 80 = 7.5, and 60 * 7.5
    // = 450. The octet counts come from the real files, so the report has to agree with the disk.
    EXPECT_EQ(first.substr(0, first.find('\n')),
              photo + " -> " + web + " : 80 x 60, " + std::to_string(fs::file_size(photo)) +
                  " octets -> 600 x 450, " + std::to_string(bytes.size()) + " octets, WebP");
    EXPECT_NE(first.find("\nAPRES : Largeur = 600, Hauteur = 450, "), std::string::npos) << first;
    EXPECT_EQ(DecodeWebp(bytes).Width(), 600);

    // The same folder again: the photo is done, and its WebP version is no photo.
    const std::string again = Run(options, {dir_.Path().string()});
    EXPECT_NE(again.find(photo + " : ignorée : déjà convertie : " + web), std::string::npos) << again;
    EXPECT_NE(again.find("0 convertie, 1 ignorée, 0 en échec"), std::string::npos) << again;
    EXPECT_EQ(ReadWholeFile(web), bytes);

    // JPEG beside it, then WebP under an output folder with its own suffix.
    options.format = &JpegOutputFormat();
    // Overwriting is still off, yet the JPEG is written: the WebP version beside it does not count
    // as this format's output. Its bytes must equal the window's export at size 600 and quality
    // 25.
    Run(options, {photo});
    EXPECT_EQ(ReadWholeFile(dir_.File("p_web.jpg")),
              test::WindowRouteExport(photo, 600, 25, dir_.File("w.jpg")));
    options.format = &WebpOutputFormat();
    options.outputDir = dir_.File("out");
    options.name = NameTemplate::WithSuffix("-petit");
    Run(options, {photo});
    EXPECT_TRUE(fs::exists(dir_.File("out/p-petit.webp")));
    // The version from the previous run exists already, so without this flag the photo would be
    // skipped instead of converted.
    options.overwrite = true;
    const std::string replaced = Run(options, {photo});
    EXPECT_NE(replaced.find("1 convertie"), std::string::npos) << replaced;
}

// Combines turning, camera data, dates and a byte budget in one WebP run. Upright, the photo is 60
// x 80, so a longest side of 60 gives 60 * 60 / 80 = 45 for the width.
TEST_F(BatchOutputFormats, PhotoOptionsWorkForWebp) {
    const std::string photo = PhonePhoto("phone.jpg");
    BatchOptions options;
    options.format = &WebpOutputFormat();
    options.sizes = {60};
    options.quality = 90;
    options.photo.autoOrient = true;
    options.photo.keepExif = true;
    options.keepDates = true;
    // With a budget, 90 is only where the quality may start; the report then names the quality
    // used, which the search below looks for.
    options.photo.maxBytes = 2000;
    const std::string out = Run(options, {photo});
    const std::string web = dir_.File("phone_web.webp");
    const auto bytes = ReadWholeFile(web);
    EXPECT_LE(bytes.size(), 2000u);
    EXPECT_NE(out.find(" -> 45 x 60, " + std::to_string(bytes.size()) + " octets, WebP, qualité "),
              std::string::npos)
        << out;
    EXPECT_EQ(fs::last_write_time(web), fs::last_write_time(photo));
    const TBitmap decoded = DecodeWebp(bytes);
    EXPECT_EQ(decoded.Width(), 45);
    EXPECT_EQ(decoded.Height(), 60);
    const test::ReadBackExif exif = test::ReadExifPayload(test::WebpExifPayload(bytes));
    EXPECT_TRUE(exif.present);
    // The pixels are already turned, so the tag must say 1: a viewer following the photo's own 6
    // would turn the picture a second time. The pixel width likewise describes the version, not
    // the photo.
    EXPECT_EQ(exif.orientation, 1);
    EXPECT_FALSE(exif.gps);
    EXPECT_EQ(exif.pixelWidth, 45);

    // Without the camera data nothing of it is carried.
    options.photo.keepExif = false;
    // The version from the first run is still there, and has to be replaced for its camera data to
    // go.
    options.overwrite = true;
    Run(options, {photo});
    EXPECT_TRUE(test::WebpExifPayload(ReadWholeFile(web)).empty());
}

TEST_F(BatchOutputFormats, AvifVersionsWithThePhotoOptions) {
    const std::string photo = PhonePhoto("phone.jpg");
    BatchOptions options;
    options.format = &AvifOutputFormat();
    options.sizes = {60};
    options.quality = 90;
    options.photo.autoOrient = true;
    options.photo.keepExif = true;
    options.keepDates = true;
    options.photo.maxBytes = 2500;
    const std::string out = Run(options, {photo});
    const std::string web = dir_.File("phone_web.avif");
    const auto bytes = ReadWholeFile(web);
    EXPECT_LE(bytes.size(), 2500u);
    // The size given for the photo itself is the upright one too, 60 x 80, although it is stored
    // as 80 x 60.
    EXPECT_NE(out.find(photo + " -> " + web + " : 60 x 80, "), std::string::npos) << out;
    EXPECT_NE(out.find(" -> 45 x 60, " + std::to_string(bytes.size()) + " octets, AVIF, qualité "),
              std::string::npos)
        << out;
    EXPECT_EQ(fs::last_write_time(web), fs::last_write_time(photo));
    const TBitmap decoded = DecodeAvif(bytes);
    EXPECT_EQ(decoded.Width(), 45);
    EXPECT_EQ(decoded.Height(), 60);
    const test::ReadBackExif exif = test::ReadExifPayload(test::AvifExifPayload(bytes));
    EXPECT_EQ(exif.orientation, 1);
    EXPECT_FALSE(exif.gps);

    // A rerun in another format takes neither the AVIF version nor the photo's other outputs.
    options = BatchOptions();
    options.format = &WebpOutputFormat();
    // The folder now holds the photo and its AVIF version. One conversion and nothing skipped
    // shows that the AVIF file was not even counted.
    const std::string webp = Run(options, {dir_.Path().string()});
    EXPECT_NE(webp.find("1 convertie, 0 ignorée, 0 en échec"), std::string::npos) << webp;
}

// Covers both ways of handling orientation: first the pixels stay as stored and the header carries
// the turn, then the pixels are turned and the header says 1.
TEST_F(BatchOutputFormats, JxlVersionsWithThePhotoOptionsAreNoPhotosForTheWalk) {
    const std::string photo = PhonePhoto("phone.jpg");
    BatchOptions options;
    options.format = &JxlOutputFormat();
    options.sizes = {60};
    options.quality = 90;
    options.photo.autoOrient = false;
    options.photo.keepExif = true;
    options.photo.maxBytes = 2500;
    const std::string out = Run(options, {photo});
    const std::string web = dir_.File("phone_web.jxl");
    const auto bytes = ReadWholeFile(web);
    EXPECT_LE(bytes.size(), 2500u);
    EXPECT_NE(out.find(" -> 60 x 45, " + std::to_string(bytes.size()) + " octets, JPEG XL, qualité "),
              std::string::npos)
        << out;
    // Kept as stored: the camera data's orientation goes into the header, which viewers follow.
    const test::JxlHeader header = test::ReadJxlHeader(bytes);
    EXPECT_EQ(header.orientation, 6);
    const test::ReadBackExif exif = test::ReadExifPayload(header.exif);
    EXPECT_EQ(exif.orientation, 6);
    EXPECT_FALSE(exif.gps);
    // The decoder returns the stored pixels without applying the header's orientation: 60 wide
    // here, and 45 once the conversion has turned them.
    EXPECT_EQ(DecodeJxl(bytes).Width(), 60);

    // Turned, the picture is upright and so is its header.
    options.photo.autoOrient = true;
    options.overwrite = true;
    Run(options, {photo});
    const auto upright = ReadWholeFile(web);
    EXPECT_EQ(test::ReadJxlHeader(upright).orientation, 1);
    EXPECT_EQ(DecodeJxl(upright).Width(), 45);

    // JPEG XL is a photo format too, yet a rerun in another format takes no version of the photo.
    options = BatchOptions();
    options.format = &WebpOutputFormat();
    const std::string webp = Run(options, {dir_.Path().string()});
    EXPECT_NE(webp.find("1 convertie, 0 ignorée, 0 en échec"), std::string::npos) << webp;
}

TEST_F(BatchOutputFormats, LosslessJxlHoldsExactlyThePictureTheJpegEncoderReceives) {
    const std::string phone = PhonePhoto("phone.jpg");
    BatchOptions options;
    options.kernel = FindKernel("Mitchell");
    options.sizes = {70};
    options.photo.autoOrient = true;
    options.format = &KeepingJpegFormat();
    ConvertPhotoFile(phone, JpegPhotoFormat(), options, 1);
    options.format = &JxlOutputFormat();
    options.lossless = true;
    // This conversion does not use the keeping row, so receivedByJpeg still holds the picture of
    // the previous one when the pixels are compared.
    const ConvertedPhoto jxl = ConvertPhotoFile(phone, JpegPhotoFormat(), options, 2);
    EXPECT_TRUE(test::SamePixels(receivedByJpeg, DecodeJxl(jxl.versions.at(0).bytes)));
}

TEST_F(BatchOutputFormats, TargetQualityGivesTheQualityAndDistanceInEveryFormat) {
    const std::string photo = PhonePhoto("look.jpg");
    // The qualified name is needed: inside a test of this fixture, the plain name means the
    // fixture class and hides the function.
    for (const OutputFormat* format : varnelio::BatchOutputFormats()) {
        BatchOptions options;
        options.format = format;
        options.sizes = {80};
        options.photo.maxDistance = 2.0;
        options.overwrite = true;
        const std::string out = Run(options, {photo});
        const std::size_t at = out.find(", distance ");
        ASSERT_NE(at, std::string::npos) << out;
        // The searched text is 11 characters long, and the distance runs from there to the end of
        // the first line.
        std::string distance = out.substr(at + 11, out.find('\n') - at - 11);
        // The report writes a decimal comma. Without this, stod would stop at it and read 2,4 as
        // 2, letting a distance over the limit pass.
        std::replace(distance.begin(), distance.end(), ',', '.');
        EXPECT_LE(std::stod(distance), 2.0) << out;
        EXPECT_NE(out.find(", qualité "), std::string::npos) << out;
        const std::string web = dir_.File("look_web" + std::string(format->extension));
        // The phone portrait, upright.
        const TBitmap decoded = format->decode(ReadWholeFile(web));
        EXPECT_EQ(decoded.Width(), 60);
        EXPECT_EQ(decoded.Height(), 80);
    }
}

// Butteraugli measures nothing on a version with a side under 8 pixels: the version gets the
// quality asked for (-q, 25 by default), and its line says why, never quality 0.
TEST_F(BatchOutputFormats, TargetQualityOnAVersionTooSmallToMeasureKeepsTheQualityAskedFor) {
    const std::string photo = PhonePhoto("tiny.jpg");
    // Here 0 stands for no quality asked for: the options keep their default, and the report must
    // then say 25.
    for (const int asked : {0, 60}) {
        BatchOptions options;
        options.sizes = {6};
        options.photo.maxDistance = 1.5;
        options.overwrite = true;
        if (asked > 0) {
            options.quality = asked;
            options.qualityGiven = true;
        }
        const int expected = asked > 0 ? asked : 25;
        const std::string out = Run(options, {photo});
        // The quality has to appear twice, as the one used and at the end of the explanation. The
        // closing line break shows that nothing follows it.
        EXPECT_NE(out.find(", qualité " + std::to_string(expected) +
                           ", distance non mesurable sur une image de moins de 8 pixels de côté : qualité " +
                           std::to_string(expected) + "\n"),
                  std::string::npos)
            << out;
    }
}

// A budget that cannot be met is a failure of that photo: the report names the limit, and no file
// may stay behind, not even an oversized one.
TEST_F(BatchOutputFormats, ABudgetNoWebpQualityMeetsFailsAndWritesNothing) {
    const std::string photo = PhonePhoto("tight.jpg");
    BatchOptions options;
    options.format = &WebpOutputFormat();
    options.photo.maxBytes = 100;
    const std::string out = Run(options, {photo});
    EXPECT_NE(out.find(photo + " : échec : Impossible de tenir en 100 octets : "), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir_.File("tight_web.webp")));
}

TEST_F(BatchOutputFormats, WhatNoEncoderCanDoEndsInFrenchAndWritesNothing) {
    PhonePhoto("p.jpg");
    // A listing of the folder from before the runs; comparing it once at the end covers every
    // case.
    const auto before = test::FilesUnder(dir_.Path());
    // Status 2 goes with arguments refused up front, 1 with a photo that fails while converting.
    // Messages may be just the beginning of a line, as with the memory estimate, whose figure is
    // left out. The second size of 600,16384 is one past WebP's limit.
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    } cases[] = {
        {{"--format", "gif", "p.jpg"},
         2,
         "format inconnu « gif » ; formats possibles : jpeg, webp, avif ou jxl"},
        {{"--format", "avif", "--lossless", "p.jpg"}, 2, "--lossless n'existe pas avec le format avif"},
        {{"--format", "webp", "-s", "600,16384", "p.jpg"},
         2,
         "--size ne peut pas dépasser 16383 avec le format webp"},
        {{"--target-quality", "0,05", "p.jpg"}, 2, "--target-quality doit être entre 0,1 et 10, pas 0,05"},
        {{"--format", "avif", "--target-quality", "11", "p.jpg"},
         2,
         "--target-quality doit être entre 0,1 et 10, pas 11"},
        // AV1 itself goes to 65536 pixels a side; what aom needs for a picture far short of that
        // is refused before anything is allocated.
        {{"--format", "avif", "-s", "16384", "p.jpg"},
         1,
         "p.jpg : échec : Photo trop grande pour la mémoire : sa conversion demanderait environ "},
        {{"--format", "webp", "--target-quality", "1", "-s", "4000", "p.jpg"},
         1,
         "p.jpg : échec : Photo trop grande pour la mémoire : "},
    };
    for (const auto& c : cases) {
        const test::ProcessEnd end = test::RunBatchProcess(c.arguments, dir_.Path());
        EXPECT_EQ(end.status, c.status) << c.message;
        // Both streams are searched together, so the cases do not fix which one a message goes to.
        EXPECT_NE((end.out + end.err).find(c.message), std::string::npos) << end.out << end.err;
    }
    EXPECT_EQ(test::FilesUnder(dir_.Path()), before);
}

} // namespace
} // namespace varnelio
