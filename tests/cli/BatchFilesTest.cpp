/*
 * Calls the batch's functions directly, on small photos written to a temporary folder, to check
 * what happens when a name leads to something other than expected. RunBatch takes the options
 * through to printed text and counts, while Plan and ConvertJob split planning from conversion, so
 * that a test can change the folder between the two. The fixture makes the photos and the base
 * options; the tests then put pipes, device links, a folder or another program's file at input or
 * output names. Messages are matched in French word for word, so rewording one in the batch breaks
 * these tests.
 */
#include "cli/BatchOptions.h"
#include "cli/BatchRunner.h"
#include "jobs/BatchJob.h"
#include "jobs/BatchPlan.h"
#include "jobs/JobConversion.h"
#include "jobs/PhotoWalk.h"
#include "pipeline/PhotoImport.h"
#include "pipeline/WebExport.h"
#include "platform/core/FileBytes.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

class BatchFiles : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite, so the formats are registered
    // before a test plans or converts.
    static void SetUpTestSuite() { RegisterPhotoFormats(); }

    std::string JpegPhoto(const std::string& name) {
        TBitmap bitmap = test::NoiseBitmap(30, 20, 7);
        WriteJpegFile(bitmap, dir_.File(name), 90);
        return dir_.File(name);
    }

    // Sixteen bytes are two rows of 8: two pixels at 24 bits take 6 bytes, padded to a multiple of
    // four, and at 32 bits they take 8 already.
    std::string BmpPhoto(const std::string& name) {
        test::BmpFields fields;
        fields.width = 2;
        fields.height = 2;
        fields.pixels = std::vector<std::uint8_t>(16, 200);
        const std::vector<std::uint8_t> bytes = test::BuildBmp(fields);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(dir_.File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return dir_.File(name);
    }

    // Leaves overwrite and the output folder at their defaults; a test that needs another value
    // sets it on the returned copy.
    BatchOptions Options(std::vector<std::string> photos) {
        BatchOptions options;
        options.kernel = FindKernel("Mitchell");
        options.photos = std::move(photos);
        options.jobs = 2;
        return options;
    }

    // Plans against the folder as it is at the moment of the call, so calling it again after an
    // output has appeared can give a different skipReason.
    static std::vector<BatchJob> Plan(const BatchOptions& options) {
        return PlanBatch(options, CollectPhotos(options.photos, options.recursive, options)).jobs;
    }

    // GoogleTest builds a new fixture object for each test, so no test sees another's files.
    test::TempDir dir_;
};

// Pipes and devices bearing a photo's name fail at once with the open error; the photos
// around them are converted.
TEST_F(BatchFiles, WhatIsNotARegularFileFailsWithoutBlocking) {
    // Nothing ever writes to these pipes, so a plain blocking open for reading would wait forever
    // and hang the test.
    ASSERT_EQ(mkfifo(dir_.File("pipe1.jpg").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir_.File("pipe2.bmp").c_str(), 0600), 0);
    // Reading /dev/zero never reaches an end, so a reader that loads the whole file would not
    // finish.
    fs::create_symlink("/dev/zero", dir_.File("zero1.bmp"));
    fs::create_symlink("/dev/zero", dir_.File("zero2.jpg"));
    const std::vector<std::string> hostile = {dir_.File("pipe1.jpg"), dir_.File("pipe2.bmp"),
                                              dir_.File("zero1.bmp"), dir_.File("zero2.jpg")};
    std::vector<std::string> photos = hostile;
    // The good photos come after the four bad ones, so the two conversions counted below show that
    // the batch went on past the failures.
    photos.push_back(JpegPhoto("good1.jpg"));
    photos.push_back(BmpPhoto("good2.bmp"));

    std::ostringstream out;
    // One stream is passed for both outputs, so the searches below do not depend on which of them
    // gets a message.
    const BatchCounts counts = RunBatch(Options(photos), out, out, false);
    EXPECT_EQ(counts.converted, 2) << out.str();
    EXPECT_EQ(counts.failed, 4) << out.str();
    for (const std::string& photo : hostile) {
        EXPECT_NE(out.str().find("Impossible d'ouvrir le fichier " + photo + "\n"), std::string::npos)
            << out.str();
    }
}

// Another program writes the output after the batch has planned: the photo is skipped as if the
// output had been there from the start, and that file is left as it is. With --overwrite it is
// replaced.
// A folder, a pipe or a device where a web version is to go is in the way, never a version done:
// the photo fails, saying so, with or without --overwrite.
TEST_F(BatchFiles, AFolderOrAPipeAtAnOutputsNameIsInTheWay) {
    const std::string folder = JpegPhoto("dossier.jpg");
    const std::string pipe = JpegPhoto("tube.jpg");
    const std::string device = JpegPhoto("zero.jpg");
    fs::create_directory(dir_.File("dossier_web.jpg"));
    ASSERT_EQ(mkfifo(dir_.File("tube_web.jpg").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir_.File("zero_web.jpg"));
    // Both passes use the same three obstacles, so the second also relies on the first having left
    // them in place.
    for (const bool overwrite : {false, true}) {
        BatchOptions options = Options({folder, pipe, device});
        options.overwrite = overwrite;
        std::ostringstream out;
        const BatchCounts counts = RunBatch(options, out, out, false);
        EXPECT_EQ(counts.failed, 3) << out.str();
        EXPECT_NE(out.str().find("dossier.jpg : échec : Impossible de créer le fichier " +
                                 dir_.File("dossier_web.jpg") + " : c'est un dossier\n"),
                  std::string::npos)
            << out.str();
        for (const char* special : {"tube", "zero"}) {
            EXPECT_NE(
                out.str().find(std::string(special) + ".jpg : échec : Impossible de créer le fichier " +
                               dir_.File(std::string(special) + "_web.jpg") +
                               " : ce nom est celui d'un fichier spécial (tube, périphérique ou socket)\n"),
                std::string::npos)
                << out.str();
        }
        EXPECT_EQ(out.str().find("déjà convertie"), std::string::npos) << out.str();
    }
}

TEST_F(BatchFiles, AnOutputThatAppearsDuringTheBatchIsNotWrittenOver) {
    // The list is built in full before the loop starts, so both photos exist from the first round;
    // the count at the end relies on it.
    for (const std::string& photo : {JpegPhoto("a.jpg"), BmpPhoto("b.bmp")}) {
        const std::string output = WebOutputPath(photo, "", std::string(PhotoStem(photo)) + "_web");
        for (const bool overwrite : {false, true}) {
            BatchOptions options = Options({photo});
            options.overwrite = overwrite;
            // Planning must come before the foreign file is written: the job then carries no
            // skipReason, and ConvertJob has to notice the file by itself.
            const std::vector<BatchJob> jobs = Plan(options);
            ASSERT_TRUE(jobs[0].skipReason.empty());
            std::ofstream(output) << "theirs";
            const BatchResult result = ConvertJob(jobs[0], options);
            if (overwrite) {
                EXPECT_EQ(result.status, BatchStatus::Converted) << result.message;
                // "theirs" is 6 bytes long, so a larger file shows that it was replaced.
                EXPECT_GT(fs::file_size(output), 6u);
            } else {
                EXPECT_EQ(result.status, BatchStatus::Skipped) << result.message;
                // The output exists by now, so a fresh plan gives the reason for skipping it, and
                // the late discovery must use the same words.
                EXPECT_EQ(result.message, Plan(options)[0].skipReason);
                const auto kept = ReadWholeFile(output);
                EXPECT_EQ(std::string(kept.begin(), kept.end()), "theirs");
            }
            fs::remove(output);
        }
    }
    // With the outputs removed, the two source photos are all that should remain; a leftover
    // temporary file would make the count 3.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 2)
        << "a temporary file was left";
}

} // namespace
} // namespace varnelio
