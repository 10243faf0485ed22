/*
 * Feeds BMP files built in memory to ReadBmp and compares the pixels, or the error raised, with
 * what each file should give. A BmpFields describes a file, BuildBmp turns it into bytes, and a
 * grid of 0xRRGGBB values, top row first, holds the expected picture. Pixels are compared after
 * flattening to 24 bits, so one kind of grid serves each depth. The last tests go through TPicture
 * and real files instead, which needs the photo formats registered first.
 */
#include "pipeline/BmpReader.h"
#include "pipeline/PhotoImport.h"
#include "pipeline/WebExport.h"
#include "platform/core/Exceptions.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>

namespace varnelio {
namespace {

using test::BmpFields;
using test::BuildBmp;
using test::PixelRgb;
using test::Rgb;
using test::Rows;
using test::Words16;
using test::Words32;

using test::Grid;
using test::GridOf;
using test::GridText;

// The picture as FlattenPhoto hands it to the export.
TBitmap Flatten(const TBitmap& bitmap) {
    // SetGraphic takes ownership of what it is given, so the picture gets a copy and the caller's
    // bitmap stays usable.
    TPicture picture;
    picture.SetGraphic(std::make_unique<TBitmap>(bitmap));
    TBitmap work;
    FlattenPhoto(picture, work);
    return work;
}

// The message and the class of what reading the bytes raised ("" when it did not raise).
struct Failure {
    std::string message;
    bool readError = false;
};

// EReadError has to be caught before Exception, or the more general handler would take it and the
// distinction between a file cut short and an invalid one would be lost.
Failure ReadFailure(const std::vector<std::uint8_t>& file) {
    try {
        ReadBmp(file);
    } catch (const EReadError& e) {
        return {e.Message(), true};
    } catch (const Exception& e) {
        return {e.Message(), false};
    }
    return {};
}

// Entry i is the grey (i, i, i), so a pixel's index can be read from its colour: index 200 shows
// as 0xC8C8C8. Past 255 the cast wraps, so entry 256 is black again.
std::vector<TRGBQuad> GreyRamp(int entries) {
    std::vector<TRGBQuad> palette;
    for (int i = 0; i < entries; ++i) {
        palette.push_back(
            Rgb(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)));
    }
    return palette;
}

// The BMP compression value that says the pixels are uncompressed and channel masks tell where
// red, green and blue lie.
constexpr std::uint32_t kBitFields = 3;

// Zero bytes count as an empty picture, while a single byte is a read error in the refusal test
// below.
TEST(BmpReader, EmptyFileIsAnEmptyPictureWithoutError) {
    const TBitmap bitmap = ReadBmp({});
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_EQ(Flatten(bitmap).Width(), 0);
}

TEST(BmpReader, EveryDepthAndHeaderKindGivesItsColours) {
    const TRGBQuad a = Rgb(10, 20, 30);
    const TRGBQuad b = Rgb(200, 150, 100);
    const TRGBQuad c = Rgb(1, 2, 3);
    // The same three colours as a, b and c, written as the grid shows them: 10, 20, 30 is 0A, 14,
    // 1E.
    const std::uint32_t A = 0x0A141E;
    const std::uint32_t B = 0xC89664;
    const std::uint32_t C = 0x010203;
    struct Case {
        const char* name;
        BmpFields fields;
        TPixelFormat format;
        Grid expected;
    };
    std::vector<Case> cases;
    // Each case starts from the default fields, a 24-bit picture of one pixel, and make changes
    // just what the case is about. Rows are given in file order, so with a positive height the
    // first one is the bottom row of the expected grid.
    const auto add = [&](const char* name, TPixelFormat format, Grid expected,
                         std::function<void(BmpFields&)> make) {
        BmpFields fields;
        make(fields);
        cases.push_back({name, fields, format, std::move(expected)});
    };

    // The leftmost pixel is the highest bit. 0x81 0x80 gives 1 0 0 0 0 0 0 1 and then 1, the
    // bottom row; the other seven bits of the second byte are filler.
    add("1 bit, 9 wide: the second byte of a row", TPixelFormat::pf1bit,
        {{A, B, A, B, A, B, A, B, A}, {B, A, A, A, A, A, A, B, B}}, [&](BmpFields& s) {
            s.width = 9;
            s.height = 2;
            s.bitCount = 1;
            s.palette = {a, b};
            s.pixels = Rows({{0x81, 0x80}, {0x55, 0x00}});
        });
    // The high nibble comes first: 0x20 0x10 reads as 2, 0, 1, and the last nibble is filler.
    add("4 bit, odd width, three colours in the table", TPixelFormat::pf4bit, {{C, A, B}}, [&](BmpFields& s) {
        s.width = 3;
        s.bitCount = 4;
        s.colorsUsed = 3;
        s.palette = {a, b, c};
        s.pixels = Rows({{0x20, 0x10}});
    });
    // Indices 7 and 255 have no entry in a table of two; they must give black rather than whatever
    // bytes follow the table.
    add("8 bit, an index past the table is black", TPixelFormat::pf8bit, {{B, 0, A, 0}}, [&](BmpFields& s) {
        s.width = 4;
        s.bitCount = 8;
        s.colorsUsed = 2;
        s.palette = {a, b};
        s.pixels = Rows({{1, 7, 0, 255}});
    });
    add("8 bit, count 0 means 256 entries", TPixelFormat::pf8bit, {{0x000000, 0x808080, 0xFFFFFF}},
        [&](BmpFields& s) {
            s.width = 3;
            s.bitCount = 8;
            s.palette = GreyRamp(256);
            s.pixels = Rows({{0, 128, 255}});
        });
    // Five bits widen to eight by repeating their top bits, so 31 becomes 255 and 1 becomes 8.
    // 0x83E0 has the unused top bit set and must still be pure green.
    add("16 bit without bit fields is 5-5-5, its top bit unused", TPixelFormat::pf16bit,
        {{0xFFFFFF, 0xFF0000, 0x000008, 0x00FF00}}, [&](BmpFields& s) {
            s.width = 4;
            s.bitCount = 16;
            s.pixels = Rows({Words16({0x7FFF, 0x7C00, 0x0001, 0x83E0})});
        });
    // 0x0841 holds red 1, green 2 and blue 1. Green has six bits, so its 2 widens to 8 just as the
    // 1 of a five-bit channel does.
    add("16 bit 5-6-5 masks after a 40-byte header", TPixelFormat::pf16bit, {{0xFF0000, 0x00FF00, 0x080808}},
        [&](BmpFields& s) {
            s.width = 3;
            s.bitCount = 16;
            s.compression = kBitFields;
            s.masks = {{0xF800, 0x07E0, 0x001F}};
            s.pixels = Rows({Words16({0xF800, 0x07E0, 0x0841})});
        });
    // 0x7C00 is pure red in 5-5-5 but would mix in green under 5-6-5, so the result shows which
    // layout was chosen.
    add("16 bit bit fields naming no channel fall back to 5-5-5", TPixelFormat::pf16bit, {{0xFF0000}},
        [&](BmpFields& s) {
            s.bitCount = 16;
            s.compression = kBitFields;
            s.masks = {{0, 0, 0}};
            s.pixels = Rows({Words16({0x7C00})});
        });
    // Bytes are stored blue, green, red: 1, 2, 3 is the colour 0x030201. If the three padding
    // bytes were not skipped, the second row would start too early.
    add("24 bit, rows of 9 bytes padded to 12, bottom row first", TPixelFormat::pf24bit,
        {{0x030201, 0x060504, 0x090807}, {0x0C0B0A, 0x0F0E0D, 0x121110}}, [&](BmpFields& s) {
            s.width = 3;
            s.height = 2;
            s.pixels = Rows({{10, 11, 12, 13, 14, 15, 16, 17, 18}, {1, 2, 3, 4, 5, 6, 7, 8, 9}});
        });
    add("24 bit, negative height: top row first", TPixelFormat::pf24bit, {{0x030201}, {0x060504}},
        [&](BmpFields& s) {
            s.height = -2;
            s.pixels = Rows({{1, 2, 3}, {4, 5, 6}});
        });
    add("32 bit without bit fields: blue, green, red, fourth byte ignored", TPixelFormat::pf32bit,
        {{0x332211, 0xFFFFFF}}, [&](BmpFields& s) {
            s.width = 2;
            s.bitCount = 32;
            s.pixels = Rows({{0x11, 0x22, 0x33, 0xAB, 0xFF, 0xFF, 0xFF, 0xFF}});
        });
    // The red mask picks the lowest byte, 0x11. The 0xEE on top lies under no mask and must not
    // reach the picture.
    add("32 bit, masks inside a version 4 header, channels reversed", TPixelFormat::pf32bit, {{0x112233}},
        [&](BmpFields& s) {
            s.headerSize = 108;
            s.bitCount = 32;
            s.compression = kBitFields;
            s.masks = {{0x000000FF, 0x0000FF00, 0x00FF0000}};
            s.pixels = Words32({0xEE332211});
        });
    add("32 bit, masks inside a 52-byte header", TPixelFormat::pf32bit, {{0x112233}}, [&](BmpFields& s) {
        s.headerSize = 52;
        s.bitCount = 32;
        s.compression = kBitFields;
        s.masks = {{0xFF000000, 0x00FF0000, 0x0000FF00}};
        s.pixels = Words32({0x11223344});
    });
    // The two lowest bits are dropped: 0x3FF becomes 0xFF, 0x200 becomes 0x80 and 7 becomes 1.
    add("32 bit, 10-bit channels keep their top 8 bits", TPixelFormat::pf32bit, {{0xFF8001}},
        [&](BmpFields& s) {
            s.bitCount = 32;
            s.compression = kBitFields;
            s.masks = {{0x3FF00000, 0x000FFC00, 0x000003FF}};
            s.pixels = Words32({(0x3FFu << 20) | (0x200u << 10) | 0x007u});
        });
    add("OS/2 core header: 16-bit sizes, 3-byte table entries", TPixelFormat::pf8bit,
        {{0x000000, 0x404040}, {0xFEFEFE, 0x010101}}, [&](BmpFields& s) {
            s.headerSize = 12;
            s.width = 2;
            s.height = 2;
            s.bitCount = 8;
            s.palette = GreyRamp(256);
            s.pixels = Rows({{254, 1}, {0, 64}});
        });
    add("OS/2 core header, 24 bit", TPixelFormat::pf24bit, {{0x030201}}, [&](BmpFields& s) {
        s.headerSize = 12;
        s.pixels = Rows({{1, 2, 3}});
    });
    // Sixteen bytes end after the bit count, so compression and colour count are absent. Taken as
    // 0, they mean uncompressed pixels and a table of 256 entries.
    add("16-byte header: the fields it leaves out count as 0", TPixelFormat::pf8bit, {{0x050505}},
        [&](BmpFields& s) {
            s.headerSize = 16;
            s.bitCount = 8;
            s.palette = GreyRamp(256);
            s.pixels = Rows({{5}});
        });
    add("version 5 header, 4 bit", TPixelFormat::pf4bit, {{B, A}}, [&](BmpFields& s) {
        s.headerSize = 124;
        s.width = 2;
        s.bitCount = 4;
        s.colorsUsed = 2;
        s.palette = {a, b};
        s.pixels = Rows({{0x10}});
    });

    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const TBitmap bitmap = ReadBmp(BuildBmp(k.fields));
        // Checked before flattening, which turns the picture into 24 bits: the reader itself has
        // to keep the depth of the file.
        EXPECT_EQ(bitmap.PixelFormat(), k.format);
        const Grid have = GridOf(Flatten(bitmap));
        EXPECT_EQ(have, k.expected) << "have\n" << GridText(have) << "expected\n" << GridText(k.expected);
    }
}

TEST(BmpReader, PixelsStartAtTheFileOffsetWhenItIsPlausible) {
    struct Case {
        const char* name;
        BmpFields fields;
        Grid expected;
    };
    // Indices 1 and 200 on a grey ramp show as 0x010101 and 0xC8C8C8, so a reader that starts at
    // the wrong byte gives other greys.
    const auto fields8 = [](std::vector<TRGBQuad> palette, std::uint32_t colorsUsed) {
        BmpFields s;
        s.width = 2;
        s.bitCount = 8;
        s.palette = std::move(palette);
        s.colorsUsed = colorsUsed;
        s.pixels = Rows({{1, 200}});
        return s;
    };
    std::vector<Case> cases;
    {
        BmpFields s = fields8(GreyRamp(256), 0);
        s.gap = 37;
        cases.push_back({"a gap between the table and the pixels", s, {{0x010101, 0xC8C8C8}}});
    }
    {
        BmpFields s = fields8(GreyRamp(256), 0);
        // Offset 0 points into the file header, so the position has to be worked out from the
        // header and table sizes.
        s.offBits = 0;
        cases.push_back(
            {"an offset inside the headers: pixels right after the table", s, {{0x010101, 0xC8C8C8}}});
    }
    {
        BmpFields s = fields8(GreyRamp(256), 0);
        s.offBits = 1u << 30;
        cases.push_back({"an offset past the end: pixels right after the table", s, {{0x010101, 0xC8C8C8}}});
    }
    {
        // A core header has no colour count, so the table would be taken as 256 entries. The pixel
        // offset ends it after two, which leaves index 200 without a colour.
        BmpFields s = fields8(GreyRamp(2), 0);
        s.headerSize = 12;
        cases.push_back({"a core table shorter than 256 entries ends at the offset", s, {{0x010101, 0}}});
    }
    {
        BmpFields s = fields8(GreyRamp(300), 300);
        cases.push_back({"300 entries: the first 256 are kept", s, {{0x010101, 0xC8C8C8}}});
    }
    {
        // The pixels follow 300 entries of 4 bytes, 1200 in all. Skipping just the 256 entries
        // kept, 1024 bytes, would read table bytes as indices and show black.
        BmpFields s = fields8(GreyRamp(300), 300);
        s.offBits = 0;
        cases.push_back({"300 entries and no offset: pixels after all of them", s, {{0x010101, 0xC8C8C8}}});
    }
    {
        // The table gives no colours at 24 bits, but its 1024 bytes still have to be passed over
        // to reach the pixel.
        BmpFields s;
        s.colorsUsed = 256;
        s.palette = GreyRamp(256);
        s.pixels = Rows({{1, 2, 3}});
        cases.push_back({"a 24-bit file with a table", s, {{0x030201}}});
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Grid have = GridOf(Flatten(ReadBmp(BuildBmp(k.fields))));
        EXPECT_EQ(have, k.expected) << "have\n" << GridText(have) << "expected\n" << GridText(k.expected);
    }
}

TEST(BmpReader, PixelDataCutShortLeavesZeros) {
    BmpFields fields;
    fields.width = 2;
    fields.height = 3;
    fields.pixels = Rows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {13, 14, 15, 16, 17, 18}});
    std::vector<std::uint8_t> file = BuildBmp(fields);
    // Each row is 6 bytes padded to 8. Of the 24 bytes 12 remain: the bottom row and 7, 8, 9, 10
    // of the middle one, whose second pixel thus has blue 10 and nothing else.
    file.resize(file.size() - 8 - 4); // the top row, and 4 bytes of the middle one (one pixel and a bit)
    const Grid have = GridOf(Flatten(ReadBmp(file)));
    const Grid expected = {{0, 0}, {0x090807, 0x00000A}, {0x030201, 0x060504}};
    EXPECT_EQ(have, expected) << GridText(have);

    // Width 2 and height 3 carry over from above. Index 0 is black in this ramp, so missing
    // indices look the same as missing colours.
    fields.bitCount = 8;
    fields.palette = GreyRamp(256);
    fields.pixels.clear();
    const Grid black = GridOf(Flatten(ReadBmp(BuildBmp(fields))));
    EXPECT_EQ(black, (Grid{{0, 0}, {0, 0}, {0, 0}})) << "no pixel data at all: index 0 everywhere";
}

// Two outcomes are told apart: a file that ends inside its headers or colour table is a read
// error, and one whose fields make no sense is an invalid bitmap. Pixels cut short are neither, as
// the test above shows.
TEST(BmpReader, RefusesWhatCannotBeReadWithTheRightMessage) {
    const std::string invalid = "Image bitmap incorrecte";
    const std::string readError = "Erreur de lecture du flux";
    struct Case {
        std::string name;
        std::vector<std::uint8_t> file;
        bool readError;
    };
    std::vector<Case> cases;
    // A cut of 0 keeps the whole file; any other value is the length to cut it to. The default
    // pixel is set before make runs, so a case may replace it.
    const auto withFields = [&](const std::string& name, bool isReadError,
                                std::function<void(BmpFields&)> make, std::size_t cut = 0) {
        BmpFields fields;
        fields.pixels = Rows({{1, 2, 3}});
        make(fields);
        std::vector<std::uint8_t> file = BuildBmp(fields);
        file.resize(cut == 0 ? file.size() : cut);
        cases.push_back({name, file, isReadError});
    };
    const auto keep = [](BmpFields&) {};

    cases.push_back({"a single byte", {'B'}, true});
    // These bytes lack the signature too, yet a read error is expected, so the length has to be
    // checked before the signature.
    cases.push_back({"13 bytes: less than the file header", std::vector<std::uint8_t>(13, 'B'), true});
    withFields("no BM signature", false, [](BmpFields&) {});
    // Spoils the M of the signature in the finished bytes, so it has to come directly after the
    // case it changes.
    cases.back().file[1] = 'A';
    // The 14-byte file header and two of the four bytes that hold the header size.
    withFields("header size cut", true, keep, 16);
    withFields("40-byte header cut", true, keep, 40);
    // 86 header bytes remain, more than a 40-byte header needs but fewer than the 124 announced.
    withFields(
        "version 5 header cut", true, [](BmpFields& s) { s.headerSize = 124; }, 100);
    withFields(
        "core header cut", true, [](BmpFields& s) { s.headerSize = 12; }, 24);
    // 54 is the file header plus a 40-byte header; the 8 bytes after it hold two of the three
    // masks.
    withFields(
        "masks cut", true,
        [](BmpFields& s) {
            s.bitCount = 32;
            s.compression = kBitFields;
            s.masks = {{0xFF0000, 0xFF00, 0xFF}};
        },
        54 + 8);
    // 100 bytes hold 25 of the 256 entries. A short table is refused here, unlike short pixel
    // data.
    withFields(
        "colour table cut", true,
        [](BmpFields& s) {
            s.bitCount = 8;
            s.palette = GreyRamp(256);
        },
        54 + 100);
    withFields("header size 8", false, [](BmpFields& s) { s.headerSize = 8; });
    // Lies between the 12 bytes of a core header and the 16 of the shortest other header accepted
    // above.
    withFields("header size 13", false, [](BmpFields& s) { s.headerSize = 13; });
    withFields("planes 0", false, [](BmpFields& s) { s.planes = 0; });
    withFields("planes 2", false, [](BmpFields& s) { s.planes = 2; });
    for (std::uint16_t bits : {0, 2, 15, 48, 64, 30000}) {
        withFields("depth " + std::to_string(bits), false, [bits](BmpFields& s) { s.bitCount = bits; });
    }
    for (std::uint32_t compression : {4u, 5u, 6u, 99u, 0x80000000u}) {
        withFields("compression " + std::to_string(compression), false,
                   [compression](BmpFields& s) { s.compression = compression; });
    }
    // Each run-length code belongs to one depth, 1 to 8 bits and 2 to 4 bits, so a mismatched pair
    // is refused.
    withFields("RLE8 at 4 bits", false, [](BmpFields& s) {
        s.bitCount = 4;
        s.compression = 1;
    });
    withFields("RLE4 at 8 bits", false, [](BmpFields& s) {
        s.bitCount = 8;
        s.compression = 2;
    });
    withFields("bit fields at 24 bits", false, [](BmpFields& s) { s.compression = kBitFields; });
    withFields("bit fields at 8 bits", false, [](BmpFields& s) {
        s.bitCount = 8;
        s.compression = kBitFields;
    });
    withFields("width 0", false, [](BmpFields& s) { s.width = 0; });
    withFields("negative width", false, [](BmpFields& s) { s.width = -3; });
    withFields("height 0", false, [](BmpFields& s) { s.height = 0; });
    withFields("core width 0", false, [](BmpFields& s) {
        s.headerSize = 12;
        s.width = 0;
    });
    // About 30 billion bytes of pixels: the size has to be refused before memory is requested for
    // it.
    withFields("100000 x 100000", false, [](BmpFields& s) {
        s.width = 100000;
        s.height = 100000;
    });
    withFields("core 65535 x 65535", false, [](BmpFields& s) {
        s.headerSize = 12;
        s.width = 65535;
        s.height = 65535;
    });
    // 2147483647 pixels of 4 bytes make a row of 8589934588 bytes, which would wrap in 32-bit
    // arithmetic and could then look small.
    withFields("rows past 32 bits", false, [](BmpFields& s) {
        s.width = std::numeric_limits<std::int32_t>::max();
        s.bitCount = 32;
    });
    // -2147483648 has no positive counterpart in 32 bits, so simply negating it to get the row
    // count would overflow.
    withFields("most negative height", false,
               [](BmpFields& s) { s.height = std::numeric_limits<std::int32_t>::min(); });
    // The length of a run-length stream says nothing about the picture's size, so the limit has to
    // come from the dimensions: 3.6 billion pixels here.
    withFields("RLE bitmap of absurd size", false, [](BmpFields& s) {
        s.width = 60000;
        s.height = -60000;
        s.bitCount = 8;
        s.compression = 1;
    });

    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Failure failure = ReadFailure(k.file);
        EXPECT_EQ(failure.message, k.readError ? readError : invalid);
        EXPECT_EQ(failure.readError, k.readError);
    }
}

class BmpFiles : public ::testing::Test {
protected:
    // Has to run before LoadFromFile, which picks the reader by the file's extension.
    static void SetUpTestSuite() { RegisterPhotoFormats(); }

    test::TempDir dir_;
};

TEST_F(BmpFiles, LoadByExtensionInAnyCaseAndFlattenTo24Bits) {
    BmpFields fields;
    fields.width = 2;
    fields.height = -1;
    fields.bitCount = 32;
    // The fourth bytes, 0xFF and 0x80, could be taken for alpha; the colours must come out
    // unchanged by them.
    fields.pixels = Rows({{1, 2, 3, 0xFF, 4, 5, 6, 0x80}});
    for (const char* name : {"Photo.BMP", "photo.bmp", "x.Bmp"}) {
        TPicture picture;
        picture.LoadFromFile(dir_.Write(name, BuildBmp(fields)));
        TBitmap work;
        FlattenPhoto(picture, work);
        EXPECT_EQ(work.PixelFormat(), TPixelFormat::pf24bit);
        EXPECT_EQ(GridOf(work), (Grid{{0x030201, 0x060504}})) << name;
    }
}

TEST_F(BmpFiles, EmptyFileLoadsAsNoPicture) {
    TPicture picture;
    picture.LoadFromFile(dir_.Write("empty.bmp", {}));
    TBitmap work;
    // Starts with a size of its own, so the zeros below prove that flattening an empty picture
    // clears the target.
    work.SetSize(5, 5);
    FlattenPhoto(picture, work);
    EXPECT_EQ(work.Width(), 0);
    EXPECT_EQ(work.Height(), 0);
}

TEST_F(BmpFiles, JpegNamedBmpIsAnIncorrectBitmapAndThePictureIsKept) {
    TBitmap small;
    small.SetSize(4, 4);
    const std::string jpeg = dir_.File("real.jpg");
    WriteJpegFile(small, jpeg, 50);
    std::ifstream in(jpeg, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());

    TPicture picture;
    BmpFields fields;
    picture.LoadFromFile(dir_.Write("before.bmp", BuildBmp(fields)));
    try {
        picture.LoadFromFile(dir_.Write("photo.bmp", bytes));
        FAIL() << "a JPEG named .bmp loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Image bitmap incorrecte");
    }
    // The picture loaded first is 1 pixel wide and the JPEG 4, so a width of 1 shows that the
    // failed load left the old picture in place.
    EXPECT_EQ(picture.Width(), 1);
}

} // namespace
} // namespace varnelio
