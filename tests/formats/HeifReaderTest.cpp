#include "formats/HeifReader.h"
#include "formats/BatchPhotoFormats.h"
#include "formats/HdrToSdr.h"
#include "formats/HeifItems.h"
#include "photo-options/PhotoOptions.h"
#include "pipeline/JpegDecoder.h"
#include "pipeline/PhotoConversion.h"
#include "platform/core/Exceptions.h"
#include "tests/formats/ReadBack.h"
#include "tests/support/Corpus.h"
#include "tests/support/HeifFiles.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace varnelio {
namespace {

using test::Bgr;
using test::HeifPicture;

// The x, y pairs of red, green, blue and the white point, in that order.
constexpr std::array<double, 8> kBt2020{0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290};

// A smooth picture (what lossy coding keeps well), every sample up to `max`, alpha when asked.
std::vector<std::uint16_t> Smooth(int width, int height, int max, bool alpha) {
    // Red rises from left to right, green from top to bottom, and blue falls from left to right.
    // Dividing by width - 1 and height - 1 makes the last column and row reach max exactly, so
    // both sides must be at least 2.
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            samples.insert(samples.end(), {static_cast<std::uint16_t>(max * x / (width - 1)),
                                           static_cast<std::uint16_t>(max * y / (height - 1)),
                                           static_cast<std::uint16_t>(max * (width - 1 - x) / (width - 1))});
            if (alpha) {
                // Alpha runs diagonally, from 0 in the top left corner to max in the bottom right
                // one, so every degree from transparent to opaque is laid on white.
                samples.push_back(static_cast<std::uint16_t>(max * (x + y) / (width + height - 2)));
            }
        }
    }
    return samples;
}

// What a pixel should read as: scaled to 8 bits, laid on white, not rounded.
std::array<double, 3> Expected(const HeifPicture& p, int x, int y) {
    // Samples are interleaved, so the pixel's index is multiplied by 3 or 4 channels to find its
    // first one.
    const int channels = p.alpha ? 4 : 3;
    const std::uint16_t* s = &p.samples[(static_cast<std::size_t>(y) * p.width + x) * channels];
    const double max = (1 << p.depth) - 1;
    const double a = p.alpha ? s[3] / max : 1;
    std::array<double, 3> bgr{};
    for (int c = 0; c < 3; ++c) {
        // Samples come as red, green, blue and are returned as blue, green, red, the order of the
        // picture read back. Alpha 0 gives 255 whatever the colour; a black sample at half alpha
        // gives 127.5, left unrounded so that Compare can measure a bias smaller than one level.
        bgr[2 - c] = 255 * (s[c] / max * a + 1 - a);
    }
    return bgr;
}

struct Error {
    double psnr = 0;
    double bias = 0; // mean of read minus expected
};

// Gathers the squared and the signed differences over every channel of every pixel. The first give
// the noise, the second show a shift in one direction: negative when the picture reads darker than
// expected. The picture read must be at least as large as p.
Error Compare(const test::ReadBack& back, const HeifPicture& p) {
    double squares = 0;
    double sum = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const Bgr have = back.At(x, y);
            const auto want = Expected(p, x, y);
            for (int c = 0; c < 3; ++c) {
                squares += (have[c] - want[c]) * (have[c] - want[c]);
                sum += have[c] - want[c];
            }
        }
    }
    const double n = 3.0 * p.width * p.height;
    // The floor of 1e-9 keeps the division and the logarithm finite for identical pictures, whose
    // PSNR then comes out at about 138 dB.
    return {10 * std::log10(255.0 * 255.0 / std::max(squares / n, 1e-9)), sum / n};
}

TEST(HeifReader, HeicAndAvifOfEveryDepthWithAndWithoutAlphaComeClose) {
    const struct {
        const char* name;
        HeifPicture picture;
    } cases[] = {
        {"HEIC", {.width = 96, .height = 64}},
        {"HEIC, 10 bits", {.width = 96, .height = 64, .depth = 10}},
        {"AVIF", {.width = 96, .height = 64, .avif = true}},
        {"AVIF, alpha", {.width = 96, .height = 64, .alpha = true, .avif = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeifPicture p = c.picture;
        // The samples depend on the depth: they go up to 255 at 8 bits and 1023 at 10, and must be
        // in place before the file is made.
        p.samples = Smooth(p.width, p.height, (1 << p.depth) - 1, p.alpha);
        const PhotoFormat& format = p.avif ? AvifPhotoFormat() : HeifPhotoFormat();
        std::vector<std::uint8_t> file;
        ASSERT_NO_THROW(file = test::MakeHeif(p));
        const test::ReadBack back = test::ReadThrough(format, file);
        // An assertion rather than an expectation, because Compare walks the dimensions of p over
        // the picture read.
        ASSERT_EQ(back.stored, (TSize{p.width, p.height}));
        // 38 dB means a mean squared error of about 10, or some 3 levels out of 255 for a typical
        // sample.
        EXPECT_GT(Compare(back, p).psnr, 38.0);
        EXPECT_TRUE(back.metadata.upright);
    }
}

TEST(HeifReader, TenBitSamplesAreRoundedNotTruncated) {
    // Every 10-bit value across the picture; dropping the two low bits would darken it by half a
    // level on average.
    HeifPicture p{.width = 256, .height = 12, .depth = 10};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // The column gives the multiple of 4 and the row the remainder: column 255 on row 3
            // gives 1023. Each value appears on three of the 12 rows.
            const auto v = static_cast<std::uint16_t>((x * 4 + y % 4) % 1024);
            p.samples.insert(p.samples.end(), {v, v, v});
        }
    }
    const Error error = Compare(test::ReadThrough(HeifPhotoFormat(), test::MakeHeif(p)), p);
    EXPECT_GT(error.psnr, 40.0);
    // A constant shift of half a level would by itself still give about 54 dB, which the limit
    // above lets through, so the mean difference has its own limit.
    EXPECT_LT(std::abs(error.bias), 0.15);
}

TEST(HeifReader, HdrLightBecomesAnSdrPictureWithItsWhiteAndBlackAndHues) {
    for (const HdrCurve curve : {HdrCurve::Pq, HdrCurve::Hlg}) {
        SCOPED_TRACE(curve == HdrCurve::Pq ? "PQ" : "HLG");
        const HdrToSdr toSdr(curve, kBt2020, 1023);
        // Sends a single pixel through the converter, its 16-bit samples in red, green, blue order
        // and passed as raw bytes in the machine's own byte order. The answer comes back as blue,
        // green, red.
        const auto read = [&toSdr](std::uint16_t r, std::uint16_t g, std::uint16_t b) {
            const std::uint16_t samples[3] = {r, g, b};
            Bgr bgr{};
            toSdr.ToBgrRow(reinterpret_cast<const std::uint8_t*>(samples), 3, 1, bgr.data());
            return bgr;
        };
        // PQ's 203 cd/m² is 58 % of its range; HLG's reference white, 75 %.
        const std::uint16_t white = curve == HdrCurve::Pq ? 594 : 767;
        EXPECT_EQ(read(0, 0, 0), (Bgr{0, 0, 0}));
        const Bgr grey = read(white, white, white);
        // Equal inputs must give exactly equal outputs, or greys would take on a tint.
        EXPECT_EQ(grey[0], grey[1]);
        EXPECT_EQ(grey[1], grey[2]);
        EXPECT_GE(grey[0], 225);
        EXPECT_LT(grey[0], 255) << "the reference white leaves room for highlights";
        EXPECT_EQ(read(1023, 1023, 1023), (Bgr{255, 255, 255}));
        Bgr previous{};
        // 1023 is 33 steps of 31, so the ramp ends exactly on the highest value. A brighter input
        // must never come out darker than the one before it.
        for (std::uint16_t v = 0; v <= 1023; v += 31) {
            const Bgr next = read(v, v, v);
            EXPECT_GE(next[0], previous[0]) << v;
            previous = next;
        }
        // The other two channels get a third of the signal, 198 for PQ and 255 for HLG, so red
        // must stay clearly ahead after the change of primaries and the compression of highlights.
        const Bgr red = read(white, white / 3, white / 3);
        EXPECT_GT(red[2], red[1] + 60);
        EXPECT_GT(red[2], red[0] + 60);
    }
}

TEST(HeifReader, AnHdrFileReadsAsTheSdrPictureOfItsLight) {
    // In the standard nclx codes, 9, 16 and 9 stand for BT.2020 primaries, the PQ curve and the
    // BT.2020 matrix, which is why 594 serves as white here too.
    HeifPicture p{.width = 64, .height = 32, .depth = 10, .nclx = test::HeifNclx{9, 16, 9}};
    for (int i = 0; i < p.width * p.height; ++i) {
        const auto v = static_cast<std::uint16_t>(i % p.width < 32 ? 0 : 594); // black, reference white
        p.samples.insert(p.samples.end(), {v, v, v});
    }
    PhotoReadOptions keep;
    keep.keepMetadata = true;
    const test::ReadBack back = test::ReadThrough(HeifPhotoFormat(), test::MakeHeif(p), keep);
    // Columns 10 and 54 lie well inside the two halves, away from the edge at column 32 where
    // lossy coding may blur black into white.
    const Bgr black = back.At(10, 16);
    const Bgr white = back.At(54, 16);
    EXPECT_LE(black[1], 4) << "not washed out";
    EXPECT_NEAR(white[1], 243, 8);
    // The metadata must describe the converted samples, not the file's: if it still said PQ and
    // BT.2020, a later conversion to sRGB would start from the wrong colours.
    EXPECT_EQ(back.metadata.colours.curve, ColourDescription::Curve::Srgb);
    EXPECT_EQ(back.metadata.colours.chromaticities, ColourDescription{}.chromaticities);
}

FinishedVersion Convert(const PhotoFormat& format, std::vector<std::uint8_t> photo,
                        const PhotoOptions& options, int longSide) {
    ConversionOptions settings;
    settings.sizes = {longSide};
    settings.quality = 90;
    settings.photo = options;
    settings.finishing = &PhotoOptionsFinishing();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fmemopen(photo.data(), photo.size(), "rb"),
                                                         std::fclose);
    return Succeeded(ConvertPhoto(file.get(), format, settings).versions.at(0));
}

TEST(HeifReader, TheCameraDataOrientationIsNeverAppliedAndKeepExifWritesOne) {
    const auto exif = test::MakeExifBlock({.orientation = 6, .gps = true});
    const auto photo = test::HeifPhoto(test::NoiseBitmap(80, 60, 3), exif, {});
    PhotoReadOptions keep;
    keep.keepMetadata = true;
    // The reader hands the camera data over unchanged, orientation 6 included; the tag is
    // rewritten only in the converted file.
    EXPECT_EQ(test::ReadThrough(HeifPhotoFormat(), photo, keep).metadata.exif, exif);
    const FinishedVersion web = Convert(HeifPhotoFormat(), photo, {.autoOrient = true, .keepExif = true}, 60);
    // 80 x 60 scaled to a long side of 60 gives 60 x 45. Had the quarter turn of orientation 6
    // been applied, the result would be 45 x 60.
    EXPECT_EQ(web.size, (TSize{60, 45}));
    const test::ReadBackExif written = test::ReadExifOf(web.bytes);
    EXPECT_EQ(written.orientation, 1);
    EXPECT_FALSE(written.gps);
    EXPECT_EQ(written.make, "Varnelio Test");
    EXPECT_EQ(Convert(HeifPhotoFormat(), photo, {.keepExif = true}, 60).size, (TSize{60, 45}));
}

TEST(HeifReader, SrgbConvertsNclxColoursAndProfiles) {
    // Display P3 (200, 60, 40) is sRGB (219, 42, 23) or so; Adobe RGB's, (231, 58, 37).
    HeifPicture p3{.width = 32, .height = 32, .nclx = test::HeifNclx{12, 13, 6}};
    HeifPicture adobe{.width = 32, .height = 32, .iccProfile = test::AdobeRgbProfile()};
    for (int i = 0; i < 32 * 32; ++i) {
        // Samples are given as red, green, blue, while the expected colours below are blue, green,
        // red.
        p3.samples.insert(p3.samples.end(), {200, 60, 40});
        adobe.samples.insert(adobe.samples.end(), {200, 60, 40});
    }
    const struct {
        const HeifPicture& picture;
        Bgr converted;
    } cases[] = {{p3, {23, 42, 219}}, {adobe, {37, 58, 231}}};
    for (const auto& c : cases) {
        for (const bool srgb : {false, true}) {
            SCOPED_TRACE(srgb ? "converted" : "as it is");
            const TBitmap web =
                DecodeJpeg(Convert(HeifPhotoFormat(), test::MakeHeif(c.picture), {.srgb = srgb}, 32).bytes);
            const std::uint8_t* centre = web.ScanLine(16) + 16 * 3;
            const Bgr want = srgb ? c.converted : Bgr{40, 60, 200};
            for (int k = 0; k < 3; ++k) {
                // With a tolerance of 7, the red ranges stay apart: 193 to 207 unconverted,
                // against 212 to 226 from P3 and 224 to 238 from Adobe RGB. A conversion left out,
                // or done unasked, therefore fails.
                EXPECT_NEAR(centre[k], want[k], 7) << k;
            }
        }
    }
}

// An image sequence's file alone: its type box, then an empty movie box.
std::vector<std::uint8_t> SequenceOnly() {
    // Each box opens with its length on four bytes, the highest first, then its type. The type box
    // takes 24 bytes: length, type, main brand, version and two compatible brands. The movie box
    // is its 8-byte header alone, and no box describes a still image.
    return {0,   0,   0,   24,  'f', 't', 'y', 'p', 'm', 's', 'f', '1', 0,   0,   0,   0,
            'm', 's', 'f', '1', 'h', 'e', 'v', 'c', 0,   0,   0,   8,   'm', 'o', 'o', 'v'};
}

TEST(HeifReader, DamagedSequencesAndHugeFilesAreRefusedBeforeDecoding) {
    const auto good = test::MakeHeif({.width = 64, .height = 48, .samples = Smooth(64, 48, 255, false)});
    auto cut = good;
    cut.resize(good.size() - 200);
    auto notHeif = good;
    notHeif[5] = 'X';
    // A box before the metadata whose size reaches far past the file's end (libheif followed it
    // there and aborted the process).
    auto pastTheEnd = good;
    const std::uint8_t farBox[] = {0x7f, 0xff, 0xff, 0xff, 'f', 'r', 'e', 'e'};
    pastTheEnd.insert(pastTheEnd.begin() + good[3], std::begin(farBox), std::end(farBox));
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string message;
    } cases[] = {
        {notHeif, "Image HEIF incorrecte"},
        {pastTheEnd, "Image HEIF incorrecte : données endommagées"},
        {{}, "Image HEIF incorrecte"},
        {SequenceOnly(), "Image HEIF non prise en charge : suite d'images sans image principale"},
        {test::WithHeifSize(good, 100000, 100000), "Image HEIF trop grande pour la bibliothèque qui la lit"},
        {test::WithHeifSize(good, 20000, 20000), EImageTooLarge(20000, 20000).Message()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::ReadFailure(HeifPhotoFormat(), c.bytes), c.message);
    }
    EXPECT_EQ(test::ReadFailure(HeifPhotoFormat(), cut), "Image HEIF incorrecte : fichier tronqué");

    PhotoReadOptions gate;
    std::int64_t seen = 0;
    gate.check = [&seen](const PhotoFrame& frame) {
        seen = frame.decoderBytes;
        throw Exception("refusée");
    };
    EXPECT_EQ(test::ReadFailure(HeifPhotoFormat(), test::WithHeifSize(good, 15000, 15000), gate), "refusée");
    EXPECT_GE(seen, std::int64_t{15000} * 15000 * 6);
}

TEST(HeifReader, CodedPicturesLargerThanStatedAreRefusedBeforeDecoding) {
    // 200 x 136 pixels coded; a coding block of 64 past the stated size is allowed.
    const std::string refused = "image codée plus grande que sa taille annoncée";
    for (const bool avif : {false, true}) {
        SCOPED_TRACE(avif ? "AVIF" : "HEIF");
        const PhotoFormat& format = avif ? AvifPhotoFormat() : HeifPhotoFormat();
        const auto file = test::MakeHeif(
            {.width = 200, .height = 136, .avif = avif, .samples = Smooth(200, 136, 255, false)});
        const struct {
            std::uint32_t width;
            std::uint32_t height;
            bool refused;
        } cases[] = {{200, 136, false}, {136, 72, false}, {135, 136, true}, {200, 71, true}, {64, 64, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
            PhotoReadOptions gate;
            bool weighed = false;
            gate.check = [&weighed](const PhotoFrame&) { weighed = true; };
            const std::string message =
                test::ReadFailure(format, test::WithHeifSize(file, c.width, c.height), gate);
            if (c.refused) {
                EXPECT_EQ(message,
                          "Image " + std::string(avif ? "AVIF" : "HEIF") + " incorrecte : " + refused);
                EXPECT_FALSE(weighed);
            } else {
                EXPECT_EQ(message.find(refused), std::string::npos) << message;
            }
        }
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

// The bytes in a file of their own, followed by a free box of `freeBytes` that takes no room on
// the disk (its bytes are a hole).
std::unique_ptr<std::FILE, FileCloser> FileOf(const std::vector<std::uint8_t>& bytes,
                                              std::uint64_t freeBytes) {
    std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    if (freeBytes > 0) {
        const std::uint64_t size = freeBytes + 16;
        std::uint8_t header[16] = {0, 0, 0, 1, 'f', 'r', 'e', 'e'}; // its size on 64 bits follows
        for (int i = 0; i < 8; ++i) {
            header[8 + i] = static_cast<std::uint8_t>(size >> (56 - 8 * i));
        }
        std::fwrite(header, 1, sizeof header, file.get());
        fseeko(file.get(), static_cast<off_t>(freeBytes - 1), SEEK_CUR);
        std::fputc(0, file.get());
    }
    std::fflush(file.get());
    std::rewind(file.get());
    return file;
}

// Items may claim any length (on 8 bytes): what the reader counts as held stays a positive number
// beyond any memory, never one that wraps (the fuzzer found a claim the doubling overflowed).
TEST(HeifReader, ItemsClaimingEndlessDataCountAsBeyondAnyMemory) {
    HeifItems items;
    items.primary = 1;
    items.metaBytes = 1000;
    for (const std::uint64_t claimed : {std::uint64_t{1} << 62, ~std::uint64_t{0}}) {
        items.dataBytes[1] = claimed;
        EXPECT_GE(HeldFileBytes(items), std::int64_t{1} << 60);
    }
}

TEST(HeifReader, FilesAreReadForWhatTheirItemsNeedNotWhole) {
    // 4 GiB of a box nobody reads after the photo: a file read whole would not even be taken.
    constexpr std::uint64_t kFree = std::uint64_t{4} << 30;
    for (const bool avif : {false, true}) {
        SCOPED_TRACE(avif ? "AVIF" : "HEIF");
        const PhotoFormat& format = avif ? AvifPhotoFormat() : HeifPhotoFormat();
        const auto photo =
            test::MakeHeif({.width = 64, .height = 48, .avif = avif, .samples = Smooth(64, 48, 255, false)});
        const auto small = FileOf(photo, 0);
        const auto large = FileOf(photo, kFree);
        EXPECT_EQ(format.readFrame(large.get()).decoderBytes, format.readFrame(small.get()).decoderBytes);
        PhotoReadOptions options;
        options.keepMetadata = true;
        options.keepGainMap = true;
        const test::ReadBack want = test::ReadThrough(format, small.get(), options);
        const test::ReadBack have = test::ReadThrough(format, large.get(), options);
        EXPECT_EQ(have.stored, want.stored);
        EXPECT_EQ(have.pixels, want.pixels);
    }
}

// No encoder here writes identity images, overlays or broken grids (libavif writes sound grids
// only): they are made from libavif's 2 x 1 grid (item 1, tiles 2 and 3) by changing a few of its
// bytes, knowing its layout.

std::uint32_t Read32(const std::vector<std::uint8_t>& file, std::size_t at) {
    // Box fields store the highest byte first; at() throws if the field would run past the end of
    // the file.
    return static_cast<std::uint32_t>(file.at(at) << 24 | file.at(at + 1) << 16 | file.at(at + 2) << 8 |
                                      file.at(at + 3));
}

void Write32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        // The shift goes 24, 16, 8, 0, so 320 is written as 0, 0, 1, 64.
        file.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

// Returns the place of the first letter of the type. The box's length therefore starts 4 bytes
// before it and its content 4 bytes after. It matches raw bytes and knows nothing of the box
// structure, so the first occurrence has to be the wanted one.
std::size_t Find(const std::vector<std::uint8_t>& file, std::string_view type, std::size_t from = 0) {
    const auto at =
        std::search(file.begin() + static_cast<std::ptrdiff_t>(from), file.end(), type.begin(), type.end());
    return at == file.end() ? std::string_view::npos : static_cast<std::size_t>(at - file.begin());
}

// Every item of type `from` made of type `to` (in its "infe" entry, version 2: the type follows
// the version, the item ID and the protection index).
std::vector<std::uint8_t> WithItemType(std::vector<std::uint8_t> file, std::string_view from,
                                       std::string_view to) {
    for (std::size_t at = Find(file, "infe"); at != std::string_view::npos; at = Find(file, "infe", at + 4)) {
        // After the four letters come the version and flags (4 bytes), the item ID (2) and the
        // protection index (2), hence the type at 12. Both types must have four letters, so that
        // no length or offset changes.
        if (file.at(at + 4) == 2 && std::equal(from.begin(), from.end(), file.begin() + at + 12)) {
            std::copy(to.begin(), to.end(), file.begin() + at + 12);
        }
    }
    return file;
}

// Where an item's data lies: the place of its offset in the file's "iloc" box, as libavif lays it
// out (version 0, offsets and lengths on 4 bytes, no base offset, one extent per item).
std::size_t ItemOffsetField(const std::vector<std::uint8_t>& file, std::uint16_t id) {
    const std::size_t iloc = Find(file, "iloc");
    const std::size_t count = static_cast<std::size_t>(file.at(iloc + 10) << 8 | file.at(iloc + 11));
    // Entries start after the version and flags, two bytes of field sizes and the count. Each
    // takes 14 bytes: ID, data reference and extent count on 2 bytes each, then offset and length
    // on 4. The offset is thus at 6, and callers find the length 4 bytes after the place returned.
    for (std::size_t entry = iloc + 12, i = 0; i < count; ++i, entry += 14) {
        if ((file.at(entry) << 8 | file.at(entry + 1)) == id) {
            return entry + 6;
        }
    }
    throw std::runtime_error("no such item");
}

// The derived image made from its first source alone: its "dimg" reference cut to one item, the
// boxes around it and the offsets of the data after it two bytes shorter.
std::vector<std::uint8_t> WithFirstSourceOnly(std::vector<std::uint8_t> file) {
    const std::size_t dimg = Find(file, "dimg");
    // After the type come the source item (2 bytes), the count (2) and the referenced IDs (2
    // each). The count's low byte becomes 1, and bytes 10 and 11, the second ID, are removed.
    file.at(dimg + 7) = 1;
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(dimg) + 10,
               file.begin() + static_cast<std::ptrdiff_t>(dimg) + 12);
    // The three boxes are nested, so each of their lengths loses the same two bytes.
    for (const std::string_view box : {"meta", "iref", "dimg"}) {
        const std::size_t size = Find(file, box) - 4;
        Write32(file, size, Read32(file, size) - 2);
    }
    // Offsets count from the start of the file, and the data of all three items lies after the
    // removed bytes.
    for (std::uint16_t id = 1; id <= 3; ++id) {
        const std::size_t field = ItemOffsetField(file, id);
        Write32(file, field, Read32(file, field) - 2);
    }
    return file;
}

// The grid's description (item 1's data) replaced by one appended to the media data, the last box.
std::vector<std::uint8_t> WithGridDescription(std::vector<std::uint8_t> file,
                                              const std::vector<std::uint8_t>& description) {
    const std::size_t mdat = Find(file, "mdat") - 4;
    // Bytes appended to the file belong to the media data only if that box runs to the very end.
    if (mdat + Read32(file, mdat) != file.size()) {
        throw std::runtime_error("media data not last");
    }
    const std::size_t field = ItemOffsetField(file, 1);
    // The offset is the file's size before anything is appended. With a box starting at 400 in a
    // file of 1000 bytes and a description of 8, the offset becomes 1000 and the box's length 608.
    // The old description stays in place, no longer referred to.
    Write32(file, field, static_cast<std::uint32_t>(file.size()));
    Write32(file, field + 4, static_cast<std::uint32_t>(description.size()));
    Write32(file, mdat, static_cast<std::uint32_t>(file.size() - mdat + description.size()));
    file.insert(file.end(), description.begin(), description.end());
    return file;
}

// The tiles' coded data (items 2 onwards) all zeros: the file stays whole, its images broken.
std::vector<std::uint8_t> WithTilesZeroed(std::vector<std::uint8_t> file, std::uint16_t tiles) {
    for (std::uint16_t id = 2; id < 2 + tiles; ++id) {
        const std::size_t field = ItemOffsetField(file, id);
        // The offset counts from the start of the file; the length read 4 bytes further on bounds
        // the fill, so neighbouring data is untouched.
        const auto at = file.begin() + Read32(file, field);
        std::fill(at, at + Read32(file, field + 4), 0);
    }
    return file;
}

TEST(HeifReader, DerivedImagesOfImagesReadAsTheirSources) {
    const std::vector<std::uint8_t> grid = test::MakeAvifGrid(2, 1, 60);
    const test::ReadBack back = test::ReadThrough(AvifPhotoFormat(), grid);
    ASSERT_EQ(back.stored, (TSize{128, 64}));
    // Columns 32 and 96 are the middles of the two 64-pixel tiles, whose greys are 60 and 100;
    // reading both shows that the tiles are in the right order.
    EXPECT_NEAR(back.At(32, 32)[1], 60, 4);
    EXPECT_NEAR(back.At(96, 32)[1], 100, 4);
    // An identity image of the first tile, stated at its size (the first "ispe", the grid's).
    std::vector<std::uint8_t> iden = WithFirstSourceOnly(WithItemType(grid, "grid", "iden"));
    // The width follows the type, version and flags, 8 bytes on. It goes from 128 to 64; the
    // height is 64 already.
    Write32(iden, Find(iden, "ispe") + 8, 64);
    const test::ReadBack first = test::ReadThrough(AvifPhotoFormat(), iden);
    ASSERT_EQ(first.stored, (TSize{64, 64}));
    EXPECT_NEAR(first.At(32, 32)[1], 60, 4);
}

TEST(HeifReader, DerivedImagesLibheifCannotComposeSafelyAreRefusedBeforeDecoding) {
    const std::vector<std::uint8_t> grid = test::MakeAvifGrid(2, 1, 60); // 128 x 64
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string message;
    } cases[] = {
        // libheif 1.15 aborts the process on these two.
        {WithFirstSourceOnly(WithItemType(WithItemType(grid, "grid", "iden"), "av01", "av02")),
         "Image AVIF incorrecte : image dérivée d'un élément qui n'est pas une image"},
        {WithFirstSourceOnly(WithItemType(WithItemType(grid, "grid", "iden"), "av01", "jpeg")),
         "Image AVIF incorrecte : image dérivée d'un élément qui n'est pas une image"},
        {WithItemType(grid, "grid", "iovl"),
         "Image AVIF non prise en charge : image composée par superposition (iovl)"},
        // Two tiles composed at 24576 x 24576: libheif would take tens of gigabytes. Then the
        // same with the sizes on 32 bits, at 24576 x 64.
        {WithGridDescription(grid, {0, 0, 0, 1, 0x60, 0, 0x60, 0}),
         "Image AVIF incorrecte : grille plus grande que l'image"},
        {WithGridDescription(grid, {0, 1, 0, 1, 0, 0, 0x60, 0, 0, 0, 0, 64}),
         "Image AVIF incorrecte : grille plus grande que l'image"},
        // Made from images, though broken ones: libheif's own refusal.
        {WithTilesZeroed(WithFirstSourceOnly(WithItemType(grid, "grid", "iden")), 2),
         "Image AVIF incorrecte : données endommagées"},
        {WithTilesZeroed(grid, 2), "Image AVIF incorrecte : données endommagées"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::ReadFailure(AvifPhotoFormat(), c.bytes), c.message);
    }
}

TEST(HeifReader, OverlaysAreRefused) {
    // libheif 1.15 reads outside its buffers composing this one.
    const auto files = test::CorpusFiles("avif", {".avif"});
    // Without the corpus nothing is found, which leads to the skip below rather than to a failure.
    const auto overlay = std::find_if(files.begin(), files.end(), [](const auto& f) {
        return f.filename() == "overlay_outside_bounds.avif";
    });
    if (overlay == files.end()) {
        GTEST_SKIP() << "photo corpus absent";
    }
    std::FILE* file = std::fopen(overlay->c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<std::uint8_t> bytes;
    // An int, because EOF must remain distinct from the byte 255.
    for (int c; (c = std::fgetc(file)) != EOF;) {
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    std::fclose(file);
    EXPECT_EQ(test::ReadFailure(AvifPhotoFormat(), bytes),
              "Image AVIF non prise en charge : image composée par superposition (iovl)");
}

} // namespace
} // namespace varnelio
