// Apple's gain map headroom from a maker note laid out here, and the samples' table.

#include "ultrahdr/AppleGainMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace varnelio {
namespace {

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Big-endian camera data whose Exif directory holds an Apple maker note with tags 33 and 48 (as
// SRATIONAL over a million), or with other tags when `tagged` is false.
std::vector<std::uint8_t> AppleExif(double headroomTag, double gainTag, bool tagged = true) {
    std::vector<std::uint8_t> note = {'A', 'p', 'p', 'l', 'e', ' ', 'i', 'O', 'S', 0, 0, 1, 'M', 'M'};
    Put(note, 2, 2);
    const std::uint32_t values = 14 + 2 + 2 * 12 + 4;
    Put(note, tagged ? 33 : 34, 2);
    Put(note, 10, 2);
    Put(note, 1, 4);
    Put(note, values, 4);
    Put(note, 48, 2);
    Put(note, 10, 2);
    Put(note, 1, 4);
    Put(note, values + 8, 4);
    Put(note, 0, 4);
    Put(note, static_cast<std::uint32_t>(std::lround(headroomTag * 1e6)), 4);
    Put(note, 1000000, 4);
    Put(note, static_cast<std::uint32_t>(std::lround(gainTag * 1e6)), 4);
    Put(note, 1000000, 4);

    std::vector<std::uint8_t> tiff = {'M', 'M', 0, 42};
    Put(tiff, 8, 4);
    Put(tiff, 1, 2); // IFD0: the Exif directory's place
    Put(tiff, 0x8769, 2);
    Put(tiff, 4, 2);
    Put(tiff, 1, 4);
    Put(tiff, 26, 4);
    Put(tiff, 0, 4);
    Put(tiff, 1, 2); // the Exif directory: the maker note
    Put(tiff, 0x927C, 2);
    Put(tiff, 7, 2);
    Put(tiff, static_cast<std::uint32_t>(note.size()), 4);
    Put(tiff, 44, 4);
    Put(tiff, 0, 4);
    tiff.insert(tiff.end(), note.begin(), note.end());
    return tiff;
}

TEST(AppleGainMap, HeadroomFollowsApplesFourCases) {
    struct Case {
        double headroomTag, gainTag, stops;
    };
    // The two corpus iPhones' tags (1.01 and 0.003041, 0.843209 and 0.008020), and one past 0.01
    // on each side.
    const Case cases[] = {
        {1.01, 0.003041, -70 * 0.003041 + 3.0},
        {1.01, 2.021582, -0.303 * 2.021582 + 2.303},
        {0.843209, 0.008020, -20 * 0.008020 + 1.8},
        {0.5, 0.5, -0.101 * 0.5 + 1.601},
        {1.2, 20, 0}, // stops below 0 count as none
    };
    for (const Case& c : cases) {
        const std::optional<double> headroom = AppleHdrHeadroom(AppleExif(c.headroomTag, c.gainTag));
        ASSERT_TRUE(headroom);
        EXPECT_NEAR(std::log2(*headroom), c.stops, 1e-12) << c.headroomTag << " " << c.gainTag;
    }
    EXPECT_FALSE(AppleHdrHeadroom(AppleExif(1.01, 0.003, false)));
    std::vector<std::uint8_t> notApple = AppleExif(1.01, 0.003);
    notApple[44] = 'B';
    EXPECT_FALSE(AppleHdrHeadroom(notApple));
    EXPECT_FALSE(AppleHdrHeadroom(std::span(notApple).first(50)));
    EXPECT_FALSE(AppleHdrHeadroom({}));
}

TEST(AppleGainMap, SamplesBecomeTheLogarithmOfTheirGain) {
    const double headroom = std::exp2(2.787109);
    const std::array<std::uint8_t, 256> table = AppleGainMapSamples(headroom);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);
    for (int v = 1; v < 256; ++v) {
        EXPECT_GE(table[v], table[v - 1]);
    }
    // 128 is 0.2615 in linear light through BT.709: a gain of 1 + 5.90 x 0.2615, 1.347 stops of
    // 2.787, 123.2 of 255.
    EXPECT_EQ(table[128], 123);
    const GainMapValues values = AppleGainMapValues(headroom);
    EXPECT_DOUBLE_EQ(values.gainMapMax[0], 2.787109);
    EXPECT_DOUBLE_EQ(values.hdrCapacityMax, 2.787109);
    EXPECT_EQ(values.offsetSdr[0], 0);
    EXPECT_EQ(values.gamma[0], 1);
}

} // namespace
} // namespace varnelio
