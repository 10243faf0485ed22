/*
 * Tests the size report shown for a photo and its preview, together with the helpers beneath it.
 * FormatByteSize words a byte count, TransferSeconds turns one into modem time, and FileSizeOf
 * reads it from disk; SizeReportText joins them with the dimensions before and after export. Large
 * files are made sparse, so sizes past 2^31 bytes can be tested cheaply.
 */
#include "pipeline/SizeReport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>

namespace varnelio {
namespace {

// The unit is chosen from the bytes before rounding, which is why 1048575 reads 1024 Ko and
// 1073741823 reads 1024,00 Mo instead of moving up a unit. Octets and Ko are whole numbers with
// halves to even, while Mo and Go have two decimals with halves up. Go is the last unit, however
// large the count.
TEST(FormatByteSize, FourRangesWithHalvesToEvenAndTwoDecimals) {
    const struct {
        double bytes;
        const char* text;
    } cases[] = {
        {0, "0 octets"},
        {1023, "1023 octets"},
        {1023.5, "1024 octets"}, // below 1024, so still octets, rounded to even
        {1022.5, "1022 octets"},
        {1024, "1 Ko"},
        {1536, "2 Ko"}, // 1.5: halves go to the even neighbour
        {2560, "2 Ko"}, // 2.5
        {3584, "4 Ko"}, // 3.5
        {1048575, "1024 Ko"},
        {1048576, "1,00 Mo"},
        {1572864, "1,50 Mo"},
        {1179648, "1,13 Mo"}, // 1.125 exactly: a decimal half goes up
        {1184891, "1,13 Mo"}, // 1.13000011...
        {1073741823, "1024,00 Mo"},
        {1073741824, "1,00 Go"},
        {2147483648.0 + 1073741824.0 / 2, "2,50 Go"},
        {5e12, "4656,61 Go"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(FormatByteSize(k.bytes, ","), k.text) << k.bytes;
    }
}

TEST(FormatByteSize, TakesTheSeparatorOfTheLocaleInEffect) {
    // The tests run under the C locale; a French one is not installed on every machine.
    ASSERT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_EQ(FormatByteSize(1048576), "1.00 Mo");
    // The separator may be longer than one byte. The expected literal is split because a hex
    // escape takes in every hex digit after it, so the two zeros would otherwise become part of
    // the escape.
    EXPECT_EQ(FormatByteSize(3 * 1073741824.0, "\xD9\xAB"), "3\xD9\xAB"
                                                            "00 Go");
}

// The rate is 56600 bits a second: 35000 * 8 / 56600 = 4.947, which rounds to 5. For the last
// case, 2^62 bytes are 2^65 bits, so simply multiplying by 8 in 64 bits would overflow.
TEST(TransferSeconds, RoundsAtTheModemRateWithoutOverflow) {
    EXPECT_EQ(TransferSeconds(0), 0);
    EXPECT_EQ(TransferSeconds(35000), 5); // 4.947
    EXPECT_EQ(TransferSeconds(1048576), 148);
    EXPECT_EQ(TransferSeconds(3537), 0);            // 0.4999...
    EXPECT_EQ(TransferSeconds(3538), 1);            // 0.5000...
    EXPECT_EQ(TransferSeconds(3000000000), 424028); // past 2^31 bytes, and past 2^31 bits
    EXPECT_EQ(TransferSeconds(std::int64_t{1} << 62), 651828412498571);
}

class SizeReport : public ::testing::Test {
protected:
    std::string File(const std::string& name, std::size_t bytes) {
        const std::string path = dir_.File(name);
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // written out and the file closed before its size is asked for.
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }
    test::TempDir dir_;
};

// A missing file, a directory and an empty path give the same 0 as an empty file, with no
// exception, so callers cannot tell these cases apart.
TEST_F(SizeReport, FileSizeOfIsZeroForWhatIsNotAFile) {
    EXPECT_EQ(FileSizeOf(File("a.jpg", 35000)), 35000);
    EXPECT_EQ(FileSizeOf(File("empty.jpg", 0)), 0);
    EXPECT_EQ(FileSizeOf(dir_.File("missing.jpg")), 0);
    EXPECT_EQ(FileSizeOf(dir_.Path().string()), 0);
    EXPECT_EQ(FileSizeOf(""), 0);
}

TEST_F(SizeReport, FileSizeOfPassesTwoGigabytes) {
    const std::string path = dir_.File("sparse.bmp");
    // resize_file needs an existing file, so one byte is written first.
    std::ofstream(path, std::ios::binary).put('x');
    std::filesystem::resize_file(path, 3000000000); // sparse: takes no disk space
    EXPECT_EQ(FileSizeOf(path), 3000000000);
}

TEST_F(SizeReport, TextIsTwoLinesJoinedByOneCarriageReturn) {
    const std::string photo = File("photo.jpg", 1048576);
    const std::string preview = File("temp.jpg", 35000);
    // The height after export is 683 * 600 / 1024 = 400.2, hence 400. The weight after it is the
    // preview file's own size, 35000 / 1024 = 34.2, hence 34 Ko.
    EXPECT_EQ(SizeReportText(1024, 683, 600, photo, preview),
              "AVANT : Largeur = 1024, Hauteur = 683, Poids = 1" +
                  std::string(std::localeconv()->decimal_point) +
                  "00 Mo (148 sec à 56,6 Kbps)\r"
                  "APRES : Largeur = 600, Hauteur = 400, Poids = 34 Ko (5 sec à 56,6 Kbps)");
}

TEST_F(SizeReport, AfterSizesFollowTheExportRuleAndMissingFilesCountZero) {
    const std::string missing = dir_.File("missing.jpg");
    const struct {
        int width;
        int height;
        int longSide;
        const char* after;
    } cases[] = {
        {500, 500, 600, "Largeur = 600, Hauteur = 600"},
        {1000, 1500, 600, "Largeur = 400, Hauteur = 600"},
        {1000, 333, 600, "Largeur = 600, Hauteur = 200"},
        {333, 1000, 600, "Largeur = 200, Hauteur = 600"},
        {8, 3, 100, "Largeur = 100, Hauteur = 38"},
        {100, 1, 50, "Largeur = 50, Hauteur = 1"}, // the export raises a side of 0 to 1
    };
    for (const auto& k : cases) {
        const std::string text = SizeReportText(k.width, k.height, k.longSide, missing, missing);
        const std::string expected = "AVANT : Largeur = " + std::to_string(k.width) +
                                     ", Hauteur = " + std::to_string(k.height) +
                                     ", Poids = 0 octets (0 sec à 56,6 Kbps)\rAPRES : " + k.after +
                                     ", Poids = 0 octets (0 sec à 56,6 Kbps)";
        EXPECT_EQ(text, expected);
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
}

TEST_F(SizeReport, LargePhotoReportsGigabytesAndItsTrueTime) {
    const std::string path = dir_.File("huge.bmp");
    std::ofstream(path, std::ios::binary).put('x');
    std::filesystem::resize_file(path, 3000000000);
    const std::string text = SizeReportText(20000, 12000, 600, path, path);
    // 3000000000 / 2^30 = 2.794, hence 2 and 79 around the locale's separator. A size or bit count
    // cut to 32 bits would change both this figure and the seconds.
    EXPECT_NE(text.find("Poids = 2" + std::string(std::localeconv()->decimal_point) + "79 Go (424028 sec"),
              std::string::npos)
        << text;
}

} // namespace
} // namespace varnelio
