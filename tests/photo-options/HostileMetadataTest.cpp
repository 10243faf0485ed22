/*
 * Builds camera data, colour profiles and size budgets that are oversized or contradict
 * themselves, and checks that the photo comes through without them or that the budget is refused
 * early. The same kinds of block are followed from layer to layer: first the bare structure check,
 * then the camera data object that empties itself and keeps a reason, then the finished version
 * whose note repeats that reason. Budgets take another path, where refusal is an exception with an
 * exact message. The last tests read one JPEG by two routes, the row reader and the window's
 * image, and expect equal metadata from both. The tests share no state, only the small helpers.
 */
#include "photo-options/CameraData.h"
#include "photo-options/ExifStructure.h"
#include "photo-options/PhotoOptions.h"
#include "photo-options/SizeBudget.h"
#include "pipeline/JpegDecoder.h"
#include "pipeline/JpegEncoder.h"
#include "pipeline/JpegRowReader.h"
#include "pipeline/TJPEGImage.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/RawExif.h"
#include "tests/support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <cstring>

#include <jpeglib.h>

namespace varnelio {
namespace {

// The structure check wants the TIFF header first, so the six bytes of the Exif identifier that
// open the segment data are skipped. The result is a view into the vector: a temporary may be
// passed only where the span is used within the same expression, as the calls below do. A block
// shorter than six bytes must not come here.
std::span<const std::uint8_t> Tiff(const std::vector<std::uint8_t>& app1) {
    return std::span<const std::uint8_t>(app1).subspan(6);
}

// Sound camera data of every kind the fixtures make passes; entries that claim the same bytes over
// and over, and directories reached twice, do not.
TEST(ExifStructure, ClaimsBeyondTheBlockAndRepeatedDirectoriesAreFound) {
    for (const bool gps : {false, true}) {
        const auto block = test::MakeExifBlock(
            {.orientation = 6, .gps = gps, .thumbnail = true, .pixelWidth = 4000, .pixelHeight = 3000});
        EXPECT_EQ(CheckExifStructure(Tiff(block)), ExifStructure::Sound);
    }
    EXPECT_EQ(CheckExifStructure(Tiff(test::LongOrientationExif(6))), ExifStructure::Sound);
    // This call and the next differ only in their numbers, so the verdict turns on how much is
    // claimed, not on the layout the builder makes.
    EXPECT_EQ(CheckExifStructure(Tiff(test::OverlappingClaimsExif(1, 1000, false))), ExifStructure::Sound);
    EXPECT_EQ(CheckExifStructure(Tiff(test::OverlappingClaimsExif(2700, 32000, false))),
              ExifStructure::ClaimsTooMuch);
    EXPECT_EQ(CheckExifStructure(Tiff(test::OverlappingClaimsExif(4, 100, true))),
              ExifStructure::DirectoriesRepeat);
    EXPECT_EQ(CheckExifStructure(Tiff(test::LoopingExif())), ExifStructure::DirectoriesRepeat);
    // What libexif reads nothing from, or only part of, is not hostile.
    const std::vector<std::uint8_t> cut = {'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0xFF};
    // These eight bytes are a big-endian TIFF header alone, its first directory placed at offset
    // 0xFFFFFFFF, far past the end. They carry no Exif identifier, so they go in without Tiff().
    EXPECT_EQ(CheckExifStructure(cut), ExifStructure::Sound);
    test::RawExif outside;
    // One text entry claims 500000 bytes from offset 8 of a block that holds a single directory. A
    // lone value reaching outside the block is still Sound; it is not counted like the piled-up
    // claims above.
    EXPECT_EQ(CheckExifStructure(Tiff(outside.Block(outside.Directory({{0x010F, 2, 500000, 8}})))),
              ExifStructure::Sound);
}

// Camera data that would cost far more than its size is dropped with the reason, never stops the
// photo; the orientation reads the same, stored as SHORT or as LONG.
TEST(CameraData, HostileDataIsDroppedWithItsReason) {
    struct Case {
        std::vector<std::uint8_t> block;
        std::string reason;
    };
    const Case cases[] = {
        {test::OverlappingClaimsExif(2700, 32000, false),
         "leurs entrées annoncent plus d'octets que leur segment n'en contient"},
        {test::OverlappingClaimsExif(4, 100, true), "leurs répertoires se répètent"},
        {test::LoopingExif(), "leurs répertoires se répètent"},
        {test::CanonNoteExif(240, 60000), "elles demanderaient plus de 8 Mo de mémoire"},
    };
    for (const Case& c : cases) {
        CameraData camera(c.block);
        EXPECT_TRUE(camera.Empty());
        EXPECT_EQ(camera.DropReason(), c.reason);
        // With the data dropped the orientation falls back to 1, upright, so nothing turns the
        // photo on the word of a refused block.
        EXPECT_EQ(camera.Orientation(), 1);
        EXPECT_TRUE(camera.ForWebVersion({true, false, 60, 45}).empty());
    }
    for (int orientation = 1; orientation <= 8; ++orientation) {
        CameraData camera(test::LongOrientationExif(orientation));
        EXPECT_FALSE(camera.Dropped());
        EXPECT_EQ(camera.Orientation(), orientation);
        // The written block is read back by a second CameraData: whichever of the eight values
        // went in, 1 comes out, so that a viewer does not turn an upright picture again.
        const auto web = camera.ForWebVersion({true, false, 60, 45});
        EXPECT_EQ(CameraData(web).Orientation(), 1) << "the LONG tag is rewritten as it was read";
    }
}

// Camera data that grows past a JPEG segment's room when libexif writes it again (it pads every
// odd-sized value) is dropped instead of failing the photo.
TEST(CameraData, DataNoSegmentCanHoldIsDroppedNotFatal) {
    test::RawExif exif;
    std::vector<test::RawEntry> entries;
    // Each entry has its own tag and 45 bytes of text. With 12 bytes of directory per entry, 1130
    // of them take 64410 bytes; padded to 46 they take 65540, more than the 65533 a JPEG segment
    // can carry.
    for (int i = 0; i < 1130; ++i) {
        entries.push_back({static_cast<std::uint16_t>(0xC000 + i), 2, 45, exif.Text(std::string(44, 'd'))});
    }
    const std::vector<std::uint8_t> block = exif.Block(exif.Directory(entries));
    // The block must fit as it goes in, or the test would show an oversized input being refused
    // and not the growth on writing.
    ASSERT_LT(block.size(), kMaxSegmentData);
    CameraData camera(block);
    ASSERT_FALSE(camera.Empty());
    // The data was accepted on reading, so the drop happens in this call; the reason has to be
    // asked for after it.
    EXPECT_TRUE(camera.ForWebVersion({false, false, 60, 45}).empty());
    EXPECT_TRUE(camera.DropReason().starts_with("elles restent trop grandes pour un fichier JPEG ("))
        << camera.DropReason();
}

// Dropped camera data costs the version a note and nothing else. Although autoOrient is on, the
// refused block counts as upright and the 40 x 30 picture is not turned.
TEST(PhotoFinishing, TheVersionSaysWhenCameraDataWasNotKept) {
    PhotoOptions options;
    options.keepExif = true;
    options.autoOrient = true;
    PhotoMetadata metadata;
    metadata.exif = test::OverlappingClaimsExif(4, 100, true);
    const FinishedVersion version = PhotoOptionsFinishing().Finish(options, test::NoiseBitmap(40, 30, 2),
                                                                   metadata, {&JpegOutputFormat(), 50, {}});
    EXPECT_EQ(version.note, "données de l'appareil non conservées : leurs répertoires se répètent");
    // Equality with a plain encoding at the same quality shows that no byte of the refused block
    // reached the file. It relies on NoiseBitmap giving the same pixels for the same seed.
    EXPECT_EQ(version.bytes, EncodeJpeg(test::NoiseBitmap(40, 30, 2), 50));
}

// A budget that no file of the picture can meet fails before any encoding, and says when the
// camera data alone is too large.
TEST(SizeBudget, ABudgetNoFileCanMeetCostsNoEncoding) {
    int encodings = 0;
    const auto encode = [&](int) {
        ++encodings;
        return std::vector<std::uint8_t>(10);
    };
    try {
        EncodeWithinBudget(20 * 1024, 1, 90, encode, 0, 43210);
        ADD_FAILURE() << "camera data larger than the budget";
    } catch (const ESizeBudget& e) {
        EXPECT_EQ(
            e.Message(),
            "Impossible de tenir en 20480 octets : les données de l'appareil en occupent à elles seules "
            "43210 octets");
    }
    const std::int64_t atLeast = JpegOutputFormat().smallestBytes({16384, 16384}, 0);
    // The bound has to be above the 100000 bytes asked for next, or that budget would not be
    // refused before encoding.
    EXPECT_GT(atLeast, 500000);
    try {
        EncodeWithinBudget(100000, 1, 90, encode, static_cast<std::uint64_t>(atLeast));
        ADD_FAILURE() << "a budget below the smallest file";
    } catch (const ESizeBudget& e) {
        EXPECT_EQ(e.Message(),
                  "Impossible de tenir en 100000 octets : aucun fichier de cette image ne fait moins de " +
                      std::to_string(atLeast) + " octets");
    }
    EXPECT_EQ(encodings, 0);
    // No bound is passed here, so the impossibility shows only by trying: 10 bytes never fit in 1.
    EXPECT_THROW(EncodeWithinBudget(1, 1, 90, encode), ESizeBudget);
    EXPECT_GT(encodings, 0) << "without a bound the search encodes";
}

// The bound is one: real files at their smallest never go below it.
TEST(SizeBudget, TheSmallestSizeIsALowerBound) {
    const auto exif = test::MakeExifBlock({.orientation = 6});
    // Flat pictures press hardest on the bound, since their blocks code to very little. 333 x 201
    // is no multiple of 8 either way, which leaves part-filled blocks at the right and bottom
    // edges.
    for (const TBitmap& picture : {test::SolidBitmap(1, 1, 0, 0, 0), test::SolidBitmap(640, 480, 9, 9, 9),
                                   test::NoiseBitmap(333, 201, 3)}) {
        for (const bool progressive : {false, true}) {
            EncodeOptions options;
            options.progressive = progressive;
            options.optimize = progressive;
            options.exif = exif;
            const TSize size{picture.Width(), picture.Height()};
            // The Exif block is in the file, so its size goes into the bound too; quality 0 makes
            // the file as small as the encoder's scale allows.
            EXPECT_LE(JpegOutputFormat().smallestBytes(size, exif.size()),
                      static_cast<std::int64_t>(EncodeJpeg(picture, 0, options).size()))
                << picture.Width() << " x " << picture.Height();
        }
    }
}

// The window's picture keeps what the batch's reader keeps, and draws the pixels a photo without
// the segments draws.
void ExpectTheWindowKeepsTheSame(const std::vector<std::uint8_t>& photo, const TBitmap& pixels) {
    const JpegRowReader reader(photo, {.keepMetadata = true});
    const auto image = TJPEGImage::Load(photo);
    EXPECT_EQ(image->Metadata().exif, reader.Exif());
    EXPECT_EQ(image->Metadata().iccProfile, reader.IccProfile());
    TBitmap drawn;
    drawn.SetPixelFormat(TPixelFormat::pf24bit);
    drawn.SetSize(image->Width(), image->Height());
    image->Draw(drawn);
    // Made from the same pixels by the same builder, with no segments, so a differing row points
    // to the segments or to the window's drawing.
    const TBitmap plain = DecodeJpeg(test::MakePhotoWithSegments(pixels, {}, {}));
    for (int y = 0; y < plain.Height(); ++y) {
        // An ASSERT in a helper leaves only the helper: the first differing row ends this
        // comparison, and the calling test goes on.
        ASSERT_EQ(
            std::memcmp(drawn.ScanLine(y), plain.ScanLine(y), static_cast<std::size_t>(plain.Width()) * 3), 0)
            << "row " << y;
    }
}

// Of many camera-data and profile segments only the first EXIF block and one profile's chunks are
// kept; a profile over the budget, or whose chunks disagree, is none.
TEST(JpegMetadata, OnlyTheFirstExifAndOneProfileAreKept) {
    const std::vector<std::uint8_t> exif = test::MakeExifBlock({.orientation = 3});
    const std::vector<std::uint8_t> profile = test::AdobeRgbProfile();
    std::vector<std::uint8_t> xmp = {'h', 't', 't', 'p', ':', '/', '/'};
    xmp.resize(60000, 'x');
    // The first APP1 segment is not Exif, so the reader has to look past it; the block with
    // orientation 3 must then win over the later one with 8. The 201 filler segments of 60000
    // bytes add about 12 MB that must not be mistaken for camera data.
    std::vector<std::vector<std::uint8_t>> app1 = {xmp, exif, test::MakeExifBlock({.orientation = 8})};
    for (int i = 0; i < 200; ++i) {
        app1.push_back(xmp);
    }
    const std::size_t half = profile.size() / 2;
    // An ICC segment opens with a 12-byte identifier, then the chunk's number, counted from 1, and
    // the total count. The bytes are copied, so a temporary may be passed.
    const auto chunk = [](int number, int count, std::span<const std::uint8_t> bytes) {
        std::vector<std::uint8_t> chunk = {'I',
                                           'C',
                                           'C',
                                           '_',
                                           'P',
                                           'R',
                                           'O',
                                           'F',
                                           'I',
                                           'L',
                                           'E',
                                           0,
                                           static_cast<std::uint8_t>(number),
                                           static_cast<std::uint8_t>(count)};
        chunk.insert(chunk.end(), bytes.begin(), bytes.end());
        return chunk;
    };
    const std::span<const std::uint8_t> all(profile);
    // The second half is stored first, so the profile comes back equal only if the chunks are
    // joined by number and not in file order.
    const std::vector<std::vector<std::uint8_t>> app2 = {chunk(2, 2, all.subspan(half)),
                                                         chunk(1, 2, all.subspan(0, half))};
    const TBitmap pixels = test::NoiseBitmap(16, 16, 1);
    const std::vector<std::uint8_t> photo = test::MakePhotoWithSegments(pixels, app1, app2);
    const JpegRowReader reader(photo, {.keepMetadata = true});
    EXPECT_EQ(reader.Exif(), exif);
    EXPECT_EQ(reader.IccProfile(), profile);
    ExpectTheWindowKeepsTheSame(photo, pixels);

    // Both chunks call themselves number 1, one of 2 and the other of 3: no single profile can be
    // put together from them.
    const std::vector<std::uint8_t> disagreeing =
        test::MakePhotoWithSegments(pixels, {}, {chunk(1, 2, all), chunk(1, 3, all)});
    EXPECT_TRUE(JpegRowReader(disagreeing, {.keepMetadata = true}).IccProfile().empty());
    ExpectTheWindowKeepsTheSame(disagreeing, pixels);
    std::vector<std::vector<std::uint8_t>> huge;
    // The chunks are numbered 1 to 80 and agree on their count, so the numbering gives no ground
    // for refusal; the total of 4800000 bytes does.
    for (int i = 1; i <= 80; ++i) {
        huge.push_back(chunk(i, 80, std::vector<std::uint8_t>(60000, 1)));
    }
    const std::vector<std::uint8_t> overBudget = test::MakePhotoWithSegments(pixels, {}, huge);
    EXPECT_TRUE(JpegRowReader(overBudget, {.keepMetadata = true}).IccProfile().empty())
        << "80 x 60000 bytes is past the budget";
    ExpectTheWindowKeepsTheSame(overBudget, pixels);
}

} // namespace
} // namespace varnelio
