/*
 * Batches that make several sizes at once are held to what single-size runs write. Each test puts
 * noise photos in a temporary folder, runs the batch through test::RunBatchText, then checks the
 * returned text and the files left in that folder. Versions land beside the photos and names tie
 * things together: with several sizes a version is called photo, suffix, dash, size, while a run
 * at one size adds no size. Comparison runs therefore get a suffix of their own, so that both
 * files exist when their bytes are compared.
 */
#include "cli/BatchRunner.h"
#include "encoders/BatchOutputFormats.h"
#include "photo-options/Orientation.h"
#include "pipeline/JpegDecoder.h"
#include "pipeline/JpegEncoder.h"
#include "pipeline/PhotoImport.h"
#include "pipeline/WebExport.h"
#include "platform/core/FileBytes.h"
#include "tests/cli/ScaleFixtures.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

class BatchSizes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterPhotoFormats(); }

    // The noise seed is fixed, so a photo of a given size has the same pixels in each run. The
    // returned path is both the batch's argument and part of the lines searched for.
    std::string Photo(const std::string& name, int width, int height) {
        const std::string path = dir_.File(name);
        WriteJpegFile(test::NoiseBitmap(width, height, 9), path, 90);
        return path;
    }

    // The integers become longer sides, kept in the given order. Fields not set here keep their
    // defaults, and the tests count on three of them: the _web suffix, output beside the photo,
    // and existing versions left alone.
    BatchOptions Options(std::vector<std::string> photos, std::vector<int> sizes) {
        BatchOptions options;
        options.kernel = FindKernel("Mitchell");
        options.photos = std::move(photos);
        options.sizes.assign(sizes.begin(), sizes.end());
        options.jobs = 2;
        return options;
    }

    std::vector<std::uint8_t> Bytes(const std::string& name) { return ReadWholeFile(dir_.File(name)); }

    test::TempDir dir_;
};

// One run gives a version per size, each named after its side and the bytes a run at that size
// alone writes; the srcset gives each file's width, a portrait photo's too.
TEST_F(BatchSizes, EachVersionIsTheSingleSizesFileAndTheSrcsetHasTheWidths) {
    const std::string photo = Photo("plage.jpg", 300, 400);
    BatchOptions options = Options({photo}, {64, 200, 32});
    options.srcset = true;
    BatchCounts counts;
    const std::string out = test::RunBatchText(options, &counts);
    // Photos are counted, not versions: three files are written and converted is 1.
    EXPECT_EQ(counts.converted, 1);
    EXPECT_EQ(counts.failed, 0);
    for (const int side : {64, 200, 32}) {
        const std::string name = "plage_web-" + std::to_string(side) + ".jpg";
        ASSERT_TRUE(fs::exists(dir_.File(name))) << out;
        EXPECT_NE(out.find(photo + " -> " + dir_.File(name) + " : 300 x 400, "), std::string::npos) << out;
        BatchOptions one = Options({photo}, {side});
        // A single size puts no -64 in the name, so the side goes into the suffix:
        // plage_seul64.jpg stands beside plage_web-64.jpg.
        one.name = NameTemplate::WithSuffix("_seul" + std::to_string(side));
        test::RunBatchText(one);
        EXPECT_EQ(Bytes(name), Bytes("plage_seul" + std::to_string(side) + ".jpg")) << side;
    }
    // A size is the longer side, here the height, so the width is side x 300 / 400: 64 gives 48,
    // 200 gives 150 and 32 gives 24. The entries keep the order of options.sizes and aren't
    // sorted.
    EXPECT_NE(out.find("srcset=\"plage_web-64.jpg 48w, plage_web-200.jpg 150w, plage_web-32.jpg 24w\"\n"),
              std::string::npos)
        << out;
    EXPECT_FALSE(fs::exists(dir_.File("plage_web.jpg")));
}

// Every output format and each search give each version the bytes a run at its size alone writes.
TEST_F(BatchSizes, EveryFormatAndSearchGivesEachVersionASingleRunsBytes) {
    struct Case {
        const char* name;
        const OutputFormat* format;
        const char* extension;
        std::uint64_t maxBytes;
        double maxDistance;
    };
    const Case cases[] = {
        {"webp", &WebpOutputFormat(), ".webp", 0, 0},
        {"avif", &AvifOutputFormat(), ".avif", 0, 0},
        {"budget", &JpegOutputFormat(), ".jpg", 3000, 0},
        {"look", &JpegOutputFormat(), ".jpg", 0, 2.0},
    };
    const std::string photo = Photo("vague.jpg", 240, 180);
    for (const Case& c : cases) {
        BatchOptions options = Options({photo}, {120, 40});
        options.format = c.format;
        options.photo.maxBytes = c.maxBytes;
        options.photo.maxDistance = c.maxDistance;
        const std::string suffix = std::string("_") + c.name;
        options.name = NameTemplate::WithSuffix(suffix);
        const std::string out = test::RunBatchText(options);
        for (const int side : {120, 40}) {
            BatchOptions one = options;
            one.sizes = {side};
            // Two of the cases write .jpg files beside the same photo; the case's name and the
            // side in the suffix keep them apart, as in vague_seul_budget40.jpg and
            // vague_seul_look40.jpg.
            const std::string oneSuffix = std::string("_seul_") + c.name + std::to_string(side);
            one.name = NameTemplate::WithSuffix(oneSuffix);
            test::RunBatchText(one);
            const std::string version = suffix + "-" + std::to_string(side) + c.extension;
            EXPECT_EQ(Bytes("vague" + version), Bytes("vague" + oneSuffix + c.extension))
                << c.name << side << out;
            // Two empty files would compare equal, so the match above proves little without this.
            EXPECT_FALSE(Bytes("vague" + version).empty()) << c.name << side << out;
        }
    }
}

// A photo is done only when all its versions are: a rerun makes the missing one alone, and the
// walk never takes the versions for photos.
TEST_F(BatchSizes, ARerunMakesOnlyTheMissingVersions) {
    Photo("plage.jpg", 120, 90);
    const BatchOptions options = Options({dir_.Path().string()}, {40, 80});
    test::RunBatchText(options);
    const auto kept = Bytes("plage_web-80.jpg");
    fs::remove(dir_.File("plage_web-40.jpg"));
    // The same bytes are written again before the reference time is read, so a rerun that made
    // this version once more would show in its time even if its content came out the same.
    WriteFileReplacing(dir_.File("plage_web-80.jpg"), std::vector<std::uint8_t>(kept.begin(), kept.end()));
    const auto before = fs::last_write_time(dir_.File("plage_web-80.jpg"));

    BatchCounts counts;
    const std::string again = test::RunBatchText(options, &counts);
    EXPECT_EQ(counts.converted, 1) << again;
    EXPECT_TRUE(fs::exists(dir_.File("plage_web-40.jpg")));
    EXPECT_EQ(fs::last_write_time(dir_.File("plage_web-80.jpg")), before);
    EXPECT_NE(again.find(" : ignorée : déjà convertie : " + dir_.File("plage_web-80.jpg")), std::string::npos)
        << again;

    const std::string third = test::RunBatchText(options, &counts);
    // Nothing is left to make, so the photo itself counts as skipped. The counts object is reused
    // and converted is 0, so it holds the last run's numbers, not a sum.
    EXPECT_EQ(counts.skipped, 1) << third;
    EXPECT_EQ(counts.converted, 0) << third;
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_.Path())) {
        ++files;
    }
    // The photo and its two versions. A version taken for a photo would have left files such as
    // plage_web-40_web-40.jpg.
    EXPECT_EQ(files, 3) << third;
}

// A version that cannot fit its budget fails alone: nothing is written under its name, the other
// lands, and the photo counts as failed.
TEST_F(BatchSizes, AFailedVersionWritesNothingAndTheOthersLand) {
    const std::string photo = Photo("bruit.jpg", 400, 300);
    BatchOptions options = Options({photo}, {16, 400});
    // The budget applies to each version by itself: the 16 x 12 one fits in 1200 bytes, while 400
    // x 300 pixels of noise, which JPEG compresses badly, don't.
    options.photo.maxBytes = 1200;
    options.json = true;
    BatchCounts counts;
    const std::string out = test::RunBatchText(options, &counts);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_TRUE(fs::exists(dir_.File("bruit_web-16.jpg")));
    EXPECT_FALSE(fs::exists(dir_.File("bruit_web-400.jpg")));
    // A photo's JSON object stands on one line, so the text up to the first line break parses by
    // itself. Its versions follow the order of the sizes, 16 then 400.
    const nlohmann::json object = nlohmann::json::parse(out.substr(0, out.find('\n')));
    ASSERT_EQ(object["versions"].size(), 2u) << out;
    EXPECT_EQ(object["versions"][0]["status"], "converted");
    EXPECT_EQ(object["versions"][0]["size"], 16);
    EXPECT_EQ(object["versions"][0]["after"]["width"], 16);
    EXPECT_EQ(object["versions"][1]["status"], "failed");
    EXPECT_NE(object["versions"][1]["message"].get<std::string>().find("Impossible de tenir en 1200 octets"),
              std::string::npos);
}

// --shrink-only keeps a photo within a size at its own size, its pixels encoded as they are,
// whether they are encoded as they come (untagged) or turned first (a phone portrait); sizes it
// is larger than are resampled as without it.
TEST_F(BatchSizes, ShrinkOnlyKeepsAPhotoWithinTheSizeAsItIs) {
    const TBitmap picture = test::NoiseBitmap(40, 30, 11);
    const std::string flat = dir_.File("flat.jpg");
    WriteFileReplacing(flat, test::MakePhoto(picture, {}, {}));
    const std::string phone = dir_.File("phone.jpg");
    // Orientation 6 asks for a quarter turn: the pixels are stored 40 x 30 and shown 30 x 40.
    WriteFileReplacing(phone, test::MakePhoto(picture, test::MakeExifBlock({.orientation = 6}), {}));
    // The expected pixels come from the decoded file and not from picture, since JPEG coding has
    // already changed them. Both photos are made from the same picture, so this bitmap serves for
    // the phone one as well.
    const TBitmap stored = DecodeJpeg(ReadWholeFile(flat));
    for (const int jobs : {1, 2}) {
        BatchOptions options = Options({flat, phone}, {24, 40, 64});
        options.shrinkOnly = true;
        // The second pass of the loop finds the first one's files and would skip them without
        // this.
        options.overwrite = true;
        options.jobs = jobs;
        const std::string out = test::RunBatchText(options);
        EXPECT_EQ(Bytes("flat_web-40.jpg"), EncodeJpeg(stored, 25));
        EXPECT_EQ(Bytes("flat_web-64.jpg"), Bytes("flat_web-40.jpg"));
        EXPECT_EQ(Bytes("phone_web-64.jpg"), EncodeJpeg(TurnUpright(stored, 6), 25));
        EXPECT_NE(out.find(" -> " + dir_.File("flat_web-64.jpg") + " : 40 x 30, "), std::string::npos) << out;
        EXPECT_NE(out.find(" octets -> 40 x 30, " + std::to_string(Bytes("flat_web-64.jpg").size()) +
                           " octets, non agrandie\nAVANT : Largeur = 40, Hauteur = 30, "),
                  std::string::npos)
            << out;
        // AVANT gives the size after the turn, 30 x 40, not the stored 40 x 30.
        EXPECT_NE(out.find(" octets -> 30 x 40, " + std::to_string(Bytes("phone_web-40.jpg").size()) +
                           " octets, non agrandie\nAVANT : Largeur = 30, Hauteur = 40, "),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("APRES : Largeur = 30, Hauteur = 40, "), std::string::npos) << out;

        // No shrinkOnly here: at 24, below the photo's longer side of 40, the option must not
        // change a byte.
        BatchOptions alone = Options({flat}, {24});
        alone.name = NameTemplate::WithSuffix("_seul");
        alone.overwrite = true;
        test::RunBatchText(alone);
        EXPECT_EQ(Bytes("flat_web-24.jpg"), Bytes("flat_seul.jpg"));
    }
    // Without shrinkOnly the same photo is enlarged: its longer side goes from 40 to 64 and its
    // height to 30 x 64 / 40 = 48.
    BatchOptions enlarged = Options({flat}, {64});
    enlarged.overwrite = true;
    EXPECT_NE(test::RunBatchText(enlarged).find(" octets -> 64 x 48, "), std::string::npos);
}

// Boxes beside longer sides: each version named by its size as written, its line and report giving
// the box's size, its JSON size the box's text; the srcset lists the longer sides only, and a rerun
// finds every version there.
TEST_F(BatchSizes, BoxesAreNamedByTheirSizeAndLeftOutOfTheSrcset) {
    const std::string photo = Photo("plage.jpg", 300, 400);
    BatchOptions options = Options({photo}, {64});
    options.sizes.push_back(WebSize::Box(100, 50));
    options.sizes.push_back(WebSize::Box(90, 90));
    // With Fill the version has exactly the box's 100 x 50, although the photo is taller than
    // wide.
    options.boxFit = BoxFit::Fill;
    options.srcset = true;
    const std::string out = test::RunBatchText(options);
    for (const char* name : {"plage_web-64.jpg", "plage_web-100x50.jpg", "plage_web-90x90.jpg"}) {
        EXPECT_TRUE(fs::exists(dir_.File(name))) << name << "\n" << out;
    }
    EXPECT_NE(out.find(" -> " + dir_.File("plage_web-100x50.jpg") + " : 300 x 400, "), std::string::npos)
        << out;
    EXPECT_NE(out.find(" octets -> 100 x 50, "), std::string::npos) << out;
    EXPECT_NE(out.find("APRES : Largeur = 100, Hauteur = 50, "), std::string::npos) << out;
    EXPECT_NE(out.find("APRES : Largeur = 48, Hauteur = 64, "), std::string::npos) << out;
    EXPECT_NE(out.find("srcset=\"plage_web-64.jpg 48w\"\n"), std::string::npos) << out;

    BatchOptions json = options;
    json.json = true;
    // The first run's files are still there; without overwriting, the versions would be skipped
    // instead of made and reported.
    json.overwrite = true;
    const std::string objects = test::RunBatchText(json);
    const nlohmann::json object = nlohmann::json::parse(objects.substr(0, objects.find('\n')));
    ASSERT_EQ(object["versions"].size(), 3u) << objects;
    // A longer side is a JSON number and a box is a string, so code that reads size has to accept
    // both types.
    EXPECT_EQ(object["versions"][0]["size"], 64);
    EXPECT_EQ(object["versions"][1]["size"], "100x50");
    EXPECT_EQ(object["versions"][1]["after"]["width"], 100);
    EXPECT_EQ(object["versions"][2]["after"]["height"], 90);
    EXPECT_EQ(object["srcset"], "plage_web-64.jpg 48w");

    BatchCounts counts;
    // These are the first options, which don't overwrite: one photo skipped means its three
    // versions were each found under their names.
    const std::string again = test::RunBatchText(options, &counts);
    EXPECT_EQ(counts.skipped, 1) << again;
}

} // namespace
} // namespace varnelio
