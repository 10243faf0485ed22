#include "pipeline/ConversionMemory.h"
#include "pipeline/PhotoConversion.h"
#include "pipeline/PhotoImport.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <jerror.h>

namespace varnelio {
namespace {

class ConversionMemory : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterPhotoFormats(); }

    // The window's route up to the working bitmap.
    static void Flatten(const std::string& path) {
        TPicture picture;
        picture.LoadFromFile(path);
        TBitmap work;
        FlattenPhoto(picture, work);
    }

    test::TempDir dir_;
};

std::vector<std::uint8_t> WideBmpHeader() {
    test::BmpFields fields;
    fields.width = 25'600'000;
    fields.height = 10;
    return test::BuildBmp(fields);
}

void ExpectRefusedForMemory(const std::function<void()>& convert, const std::string& label) {
    try {
        convert();
        ADD_FAILURE() << label << " converted";
    } catch (const EConversionTooLarge& e) {
        EXPECT_TRUE(
            e.Message().starts_with("Photo trop grande pour la mémoire : sa conversion demanderait environ "))
            << e.Message();
        EXPECT_TRUE(e.Message().ends_with(" Mo (limite : 1024 Mo)")) << e.Message();
    }
}

// A few dozen bytes claiming gigabytes of work are refused on the header, before anything is
// allocated for the claim, on the window's route and on the batch's row-by-row one.
TEST_F(ConversionMemory, HeadersClaimingMoreThanTheLimitAreRefused) {
    const std::string wide = dir_.Write("wide.bmp", WideBmpHeader());
    const std::string cmyk = dir_.Write(
        "cmyk.jpg",
        test::WithClaimedSize(test::MakeJpeg(test::FixtureKind::ProgressiveCmyk, 16, 16), 16000, 16000));
    ExpectRefusedForMemory([&] { Flatten(wide); }, wide);
    ExpectRefusedForMemory([&] { Flatten(cmyk); }, cmyk);
    ExpectRefusedForMemory([&] { ConvertPhotoFile(wide, BmpPhotoFormat(), {}, 2); }, wide);
    ExpectRefusedForMemory([&] { ConvertPhotoFile(cmyk, JpegPhotoFormat(), {}, 2); }, cmyk);
}

// Files that are not what their names say are refused on their first bytes, without being read
// whole, and anything but a regular file without being opened for reading.
TEST_F(ConversionMemory, OnlyTheFirstBytesOfAFileThatIsNoPhotoAreRead) {
    const std::string zeros = dir_.File("zeros.bmp");
    {
        const int fd = ::open(zeros.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, std::int64_t{5} << 30), 0); // sparse: five gibibytes of zeros
        ::close(fd);
    }
    const std::string zerosJpeg = dir_.File("zeros.jpg");
    ASSERT_EQ(::link(zeros.c_str(), zerosJpeg.c_str()), 0);
    const std::string fifo = dir_.File("tube.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string fifoJpeg = dir_.File("tube.jpg");
    ASSERT_EQ(::mkfifo(fifoJpeg.c_str(), 0600), 0);

    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {zeros, "Image bitmap incorrecte"},
        {zerosJpeg, "Erreur JPEG #" + std::to_string(JERR_NO_SOI)},
        {fifo, "Impossible d'ouvrir le fichier " + fifo},
        {fifoJpeg, "Impossible d'ouvrir le fichier " + fifoJpeg},
    };
    for (const Case& c : cases) {
        TPicture picture;
        try {
            picture.LoadFromFile(c.path);
            ADD_FAILURE() << c.path << " loaded";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

} // namespace
} // namespace varnelio
