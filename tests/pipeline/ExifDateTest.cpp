#include "pipeline/ExifDate.h"
#include "tests/support/RawExif.h"

#include <gtest/gtest.h>

namespace varnelio {
namespace {

// A block whose Exif directory holds the entries, IFD0 pointing at it.
std::vector<std::uint8_t> WithExifEntries(const std::vector<std::pair<std::uint16_t, std::string>>& dates) {
    test::RawExif exif;
    std::vector<test::RawEntry> entries;
    for (const auto& [tag, text] : dates) {
        entries.push_back({tag, 2, static_cast<std::uint32_t>(text.size() + 1), exif.Text(text)});
    }
    const std::uint32_t directory = exif.Directory(entries);
    return exif.Block(exif.Directory({{0x8769, 4, 1, directory}}));
}

TEST(ExifDate, TheDayTakenElseDigitizedAsAaaaMmJj) {
    EXPECT_EQ(DateTakenOf(WithExifEntries({{0x9003, "2021:06:05 14:03:00"}})), "2021-06-05");
    // Big-endian, as Nikon and Canon write it: IFD0 at 8, the Exif directory at 26, the text at 44.
    std::vector<std::uint8_t> motorola = {
        'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42,   0,    0, 0, 8, 0, 1, 0x87, 0x69, 0, 4, 0,  0, 0, 1, 0,
        0,   0,   26,  0,   0, 0, 0,   0,   1, 0x90, 0x03, 0, 2, 0, 0, 0, 20,   0,    0, 0, 44, 0, 0, 0, 0};
    for (const char c : std::string("2021:06:05 14:03:00")) {
        motorola.push_back(static_cast<std::uint8_t>(c));
    }
    motorola.push_back(0);
    EXPECT_EQ(DateTakenOf(motorola), "2021-06-05");
    EXPECT_EQ(DateTakenOf(WithExifEntries({{0x9004, "1999:12:31 23:59:59"}})), "1999-12-31");
    EXPECT_EQ(
        DateTakenOf(WithExifEntries({{0x9003, "0000:00:00 00:00:00"}, {0x9004, "2003:01:02 10:00:00"}})),
        "2003-01-02");
}

// Whatever a block holds, a date is read only from within it, and only a real day.
TEST(ExifDate, AMissingUnsetOrBrokenDateGivesNone) {
    const std::vector<std::uint8_t> unset = WithExifEntries({{0x9003, "0000:00:00 00:00:00"}});
    const std::vector<std::uint8_t> month = WithExifEntries({{0x9003, "2021:13:05 14:03:00"}});
    const std::vector<std::uint8_t> text = WithExifEntries({{0x9003, "le 5 juin 2021"}});
    const std::vector<std::uint8_t> other = WithExifEntries({{0x9010, "2021:06:05 14:03:00"}});
    std::vector<std::uint8_t> cut = WithExifEntries({{0x9003, "2021:06:05 14:03:00"}});
    cut.resize(cut.size() - 12);
    test::RawExif noDirectory;
    const std::vector<std::uint8_t> plain = noDirectory.Block(noDirectory.Directory({{0x0112, 3, 1, 6}}));
    for (const auto& block : {unset, month, text, other, cut, plain, std::vector<std::uint8_t>{},
                              std::vector<std::uint8_t>{'E', 'x', 'i', 'f', 0, 0, 'I', 'I'}}) {
        EXPECT_EQ(DateTakenOf(block), "");
    }
}

} // namespace
} // namespace varnelio
