#include "cli/BatchOptions.h"
#include "formats/BatchPhotoFormats.h"
#include "jobs/BatchPlan.h"
#include "jobs/JobConversion.h"
#include "jobs/PhotoWalk.h"
#include "platform/core/FileBytes.h"
#include "tests/support/FormatPhotos.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnelio {
namespace {

class ContentFormat : public ::testing::Test {
protected:
    // The web version of the file under that name, and the photo's line.
    BatchResult Convert(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = dir_.File(name);
        WriteFileReplacing(path, bytes);
        BatchOptions options;
        options.sizes = {24};
        options.overwrite = true;
        BatchJob job;
        job.photo = path;
        job.versions = {{24, dir_.File("web.jpg"), false}};
        return ConvertJob(job, options);
    }

    test::TempDir dir_;
};

// Phones and messaging apps name HEIC and PNG photos ".jpg": each format under every other's
// name converts as what it is, to the bytes its own name gives.
TEST_F(ContentFormat, EveryFormatConvertsUnderAnyOtherFormatsName) {
    const TBitmap picture = test::NoiseBitmap(40, 30, 6);
    for (const PhotoFormat* photo : BatchPhotoFormats()) {
        const test::PhotoMaker make = test::PhotoMakerOf(*photo);
        ASSERT_NE(make, nullptr) << photo->name << " has no maker in tests/support/FormatPhotos.cpp";
        const std::vector<std::uint8_t> bytes = make(picture, {}, {});
        const std::string own = "own" + std::string(photo->extensions.front());
        ASSERT_EQ(Convert(own, bytes).status, BatchStatus::Converted) << own;
        const std::vector<std::uint8_t> expected = ReadWholeFile(dir_.File("web.jpg"));
        for (const PhotoFormat* other : BatchPhotoFormats()) {
            if (other == photo) {
                continue;
            }
            const std::string name = "as" + std::string(other->extensions.back());
            const BatchResult result = Convert(name, bytes);
            ASSERT_EQ(result.status, BatchStatus::Converted)
                << photo->name << " named " << name << ": " << result.message;
            EXPECT_EQ(ReadWholeFile(dir_.File("web.jpg")), expected) << photo->name << " named " << name;
        }
    }
}

// A file of no format read, under any photo's name, says that it is no photo and which formats
// are read; never a decoder's number.
TEST_F(ContentFormat, AFileOfNoFormatSaysSoInFrench) {
    const std::string notAPhoto = NotAPhoto(BatchPhotoFormats(), false).Message();
    EXPECT_EQ(notAPhoto, "ce fichier n'est pas une photo : son contenu n'est d'aucun des formats lus "
                         "(JPEG, BMP, PNG, WebP, TIFF, HEIF, AVIF ou JPEG XL)");
    for (const PhotoFormat* named : BatchPhotoFormats()) {
        for (const std::string_view extension : named->extensions) {
            const BatchResult junk =
                Convert("junk" + std::string(extension), {'<', 'h', 't', 'm', 'l', '>', '\n'});
            EXPECT_EQ(junk.status, BatchStatus::Failed);
            EXPECT_EQ(junk.message, notAPhoto) << extension;
            EXPECT_EQ(Convert("empty" + std::string(extension), {}).message,
                      "ce fichier est vide : ce n'est pas une photo")
                << extension;
        }
    }
    EXPECT_EQ(Convert("sans-extension", {'x'}).message, notAPhoto);
}

} // namespace
} // namespace varnelio
