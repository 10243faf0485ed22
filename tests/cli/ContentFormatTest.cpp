#include "cli/BatchOptions.h"
#include "formats/BatchPhotoFormats.h"
#include "jobs/BatchPlan.h"
#include "jobs/JobConversion.h"
#include "jobs/PhotoWalk.h"
#include "platform/core/FileBytes.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/HeifFiles.h"
#include "tests/support/JxlFiles.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/PngFiles.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"
#include "tests/support/TiffFiles.h"
#include "tests/support/WebpFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnelio {
namespace {

std::vector<std::uint8_t> BmpPhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>&,
                                   const std::vector<std::uint8_t>&) {
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
        rows.emplace_back(bitmap.ScanLine(y), bitmap.ScanLine(y) + 3 * bitmap.Width());
    }
    test::BmpFields fields;
    fields.width = bitmap.Width();
    fields.height = bitmap.Height();
    fields.pixels = test::Rows(rows);
    return test::BuildBmp(fields);
}

std::vector<std::uint8_t> AvifPhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>&,
                                    const std::vector<std::uint8_t>&) {
    test::HeifPicture picture{.width = bitmap.Width(), .height = bitmap.Height(), .avif = true};
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const std::uint8_t* bgr = bitmap.ScanLine(y) + 3 * x;
            picture.samples.insert(picture.samples.end(), {bgr[2], bgr[1], bgr[0]});
        }
    }
    return test::MakeHeif(picture);
}

struct FormatCase {
    const PhotoFormat& format;
    std::vector<std::uint8_t> (*make)(const TBitmap&, const std::vector<std::uint8_t>&,
                                      const std::vector<std::uint8_t>&);
};

const FormatCase kFormats[] = {
    {JpegPhotoFormat(), test::MakePhoto}, {BmpPhotoFormat(), BmpPhoto},
    {PngPhotoFormat(), test::PngPhoto},   {WebpPhotoFormat(), test::WebpPhoto},
    {TiffPhotoFormat(), test::TiffPhoto}, {HeifPhotoFormat(), test::HeifPhoto},
    {AvifPhotoFormat(), AvifPhoto},
};

class ContentFormat : public ::testing::Test {
protected:
    // The web version of the file under that name, and the photo's line.
    BatchResult Convert(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = dir_.File(name);
        WriteFileReplacing(path, bytes);
        BatchOptions options;
        options.longSides = {24};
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
    for (const FormatCase& photo : kFormats) {
        const std::vector<std::uint8_t> bytes = photo.make(picture, {}, {});
        const std::string own = "own" + std::string(photo.format.extensions.front());
        ASSERT_EQ(Convert(own, bytes).status, BatchStatus::Converted) << own;
        const std::vector<std::uint8_t> expected = ReadWholeFile(dir_.File("web.jpg"));
        for (const FormatCase& other : kFormats) {
            if (&other.format == &photo.format) {
                continue;
            }
            const std::string name = "as" + std::string(other.format.extensions.back());
            const BatchResult result = Convert(name, bytes);
            ASSERT_EQ(result.status, BatchStatus::Converted)
                << photo.format.name << " named " << name << ": " << result.message;
            EXPECT_EQ(ReadWholeFile(dir_.File("web.jpg")), expected)
                << photo.format.name << " named " << name;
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
