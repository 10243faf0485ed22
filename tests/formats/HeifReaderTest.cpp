#include "Corpus.h"
#include "Exceptions.h"
#include "HdrToSdr.h"
#include "HeifFiles.h"
#include "JpegDecoder.h"
#include "PhotoConversion.h"
#include "PhotoFixtures.h"
#include "PhotoFormats.h"
#include "PhotoOptions.h"
#include "ReadBack.h"
#include "SyntheticImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>

namespace varnelio {
namespace {

using test::Bgr;
using test::HeifPicture;

constexpr std::array<double, 8> kBt2020{0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290};

// A smooth picture (what lossy coding keeps well), every sample up to `max`, alpha when asked.
std::vector<std::uint16_t> Smooth(int width, int height, int max, bool alpha) {
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            samples.insert(samples.end(), {static_cast<std::uint16_t>(max * x / (width - 1)),
                                           static_cast<std::uint16_t>(max * y / (height - 1)),
                                           static_cast<std::uint16_t>(max * (width - 1 - x) / (width - 1))});
            if (alpha) {
                samples.push_back(static_cast<std::uint16_t>(max * (x + y) / (width + height - 2)));
            }
        }
    }
    return samples;
}

// What a pixel should read as: scaled to 8 bits, laid on white, not rounded.
std::array<double, 3> Expected(const HeifPicture& p, int x, int y) {
    const int channels = p.alpha ? 4 : 3;
    const std::uint16_t* s = &p.samples[(static_cast<std::size_t>(y) * p.width + x) * channels];
    const double max = (1 << p.depth) - 1;
    const double a = p.alpha ? s[3] / max : 1;
    std::array<double, 3> bgr{};
    for (int c = 0; c < 3; ++c) {
        bgr[2 - c] = 255 * (s[c] / max * a + 1 - a);
    }
    return bgr;
}

struct Error {
    double psnr = 0;
    double bias = 0; // mean of read minus expected
};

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
        p.samples = Smooth(p.width, p.height, (1 << p.depth) - 1, p.alpha);
        const PhotoFormat& format = p.avif ? AvifPhotoFormat() : HeifPhotoFormat();
        std::vector<std::uint8_t> file;
        ASSERT_NO_THROW(file = test::MakeHeif(p));
        const test::ReadBack back = test::ReadThrough(format, file);
        ASSERT_EQ(back.stored, (TSize{p.width, p.height}));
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
            const auto v = static_cast<std::uint16_t>((x * 4 + y % 4) % 1024);
            p.samples.insert(p.samples.end(), {v, v, v});
        }
    }
    const Error error = Compare(test::ReadThrough(HeifPhotoFormat(), test::MakeHeif(p)), p);
    EXPECT_GT(error.psnr, 40.0);
    EXPECT_LT(std::abs(error.bias), 0.15);
}

TEST(HeifReader, HdrLightBecomesAnSdrPictureWithItsWhiteAndBlackAndHues) {
    for (const HdrCurve curve : {HdrCurve::Pq, HdrCurve::Hlg}) {
        SCOPED_TRACE(curve == HdrCurve::Pq ? "PQ" : "HLG");
        const HdrToSdr toSdr(curve, kBt2020, 1023);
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
        EXPECT_EQ(grey[0], grey[1]);
        EXPECT_EQ(grey[1], grey[2]);
        EXPECT_GE(grey[0], 225);
        EXPECT_LT(grey[0], 255) << "the reference white leaves room for highlights";
        EXPECT_EQ(read(1023, 1023, 1023), (Bgr{255, 255, 255}));
        Bgr previous{};
        for (std::uint16_t v = 0; v <= 1023; v += 31) {
            const Bgr next = read(v, v, v);
            EXPECT_GE(next[0], previous[0]) << v;
            previous = next;
        }
        const Bgr red = read(white, white / 3, white / 3);
        EXPECT_GT(red[2], red[1] + 60);
        EXPECT_GT(red[2], red[0] + 60);
    }
}

TEST(HeifReader, AnHdrFileReadsAsTheSdrPictureOfItsLight) {
    HeifPicture p{.width = 64, .height = 32, .depth = 10, .nclx = test::HeifNclx{9, 16, 9}};
    for (int i = 0; i < p.width * p.height; ++i) {
        const auto v = static_cast<std::uint16_t>(i % p.width < 32 ? 0 : 594); // black, reference white
        p.samples.insert(p.samples.end(), {v, v, v});
    }
    PhotoReadOptions keep;
    keep.keepMetadata = true;
    const test::ReadBack back = test::ReadThrough(HeifPhotoFormat(), test::MakeHeif(p), keep);
    const Bgr black = back.At(10, 16);
    const Bgr white = back.At(54, 16);
    EXPECT_LE(black[1], 4) << "not washed out";
    EXPECT_NEAR(white[1], 243, 8);
    EXPECT_EQ(back.metadata.colours.curve, ColourDescription::Curve::Srgb);
    EXPECT_EQ(back.metadata.colours.chromaticities, ColourDescription{}.chromaticities);
}

FinishedVersion Convert(const PhotoFormat& format, std::vector<std::uint8_t> photo,
                        const PhotoOptions& options, int longSide) {
    const PhotoFinishing finishing(options);
    ConversionSettings settings;
    settings.longSides = {longSide};
    settings.quality = 90;
    settings.finishing = &finishing;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fmemopen(photo.data(), photo.size(), "rb"),
                                                         std::fclose);
    return Succeeded(ConvertPhoto(file.get(), format, settings).versions.at(0));
}

TEST(HeifReader, TheCameraDataOrientationIsNeverAppliedAndKeepExifWritesOne) {
    const auto exif = test::MakeExifBlock({.orientation = 6, .gps = true});
    const auto photo = test::HeifPhoto(test::NoiseBitmap(80, 60, 3), exif, {});
    PhotoReadOptions keep;
    keep.keepMetadata = true;
    EXPECT_EQ(test::ReadThrough(HeifPhotoFormat(), photo, keep).metadata.exif, exif);
    const FinishedVersion web = Convert(HeifPhotoFormat(), photo, {.autoOrient = true, .keepExif = true}, 60);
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
                EXPECT_NEAR(centre[k], want[k], 7) << k;
            }
        }
    }
}

// An image sequence's file alone: its type box, then an empty movie box.
std::vector<std::uint8_t> SequenceOnly() {
    return {0,   0,   0,   24,  'f', 't', 'y', 'p', 'm', 's', 'f', '1', 0,   0,   0,   0,
            'm', 's', 'f', '1', 'h', 'e', 'v', 'c', 0,   0,   0,   8,   'm', 'o', 'o', 'v'};
}

TEST(HeifReader, DamagedSequencesAndHugeFilesAreRefusedBeforeDecoding) {
    const auto good = test::MakeHeif({.width = 64, .height = 48, .samples = Smooth(64, 48, 255, false)});
    auto cut = good;
    cut.resize(good.size() - 200);
    auto notHeif = good;
    notHeif[5] = 'X';
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string message;
    } cases[] = {
        {notHeif, "Image HEIF incorrecte"},
        {{}, "Image HEIF incorrecte"},
        {SequenceOnly(), "Image HEIF non prise en charge : suite d'images sans image principale"},
        {test::WithHeifSize(good, 100000, 100000),
         "Image HEIF non prise en charge : image trop grande pour la limite de la bibliothèque"},
        {test::WithHeifSize(good, 20000, 20000), EImageTooLarge(20000, 20000).Message()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::ReadFailure(HeifPhotoFormat(), c.bytes), c.message);
    }
    EXPECT_EQ(test::ReadFailure(HeifPhotoFormat(), cut).rfind("Image HEIF incorrecte (", 0), 0u);

    PhotoReadOptions gate;
    std::int64_t seen = 0;
    gate.check = [&seen](const PhotoFrame& frame) {
        seen = frame.decoderBytes;
        throw Exception("refusée");
    };
    EXPECT_EQ(test::ReadFailure(HeifPhotoFormat(), test::WithHeifSize(good, 15000, 15000), gate), "refusée");
    EXPECT_GE(seen, std::int64_t{15000} * 15000 * 6);
}

void Append(std::vector<std::uint8_t>& to, std::uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i) {
        to.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

std::vector<std::uint8_t> Box(std::string_view type, const std::vector<std::uint8_t>& body,
                              int version = -1) {
    std::vector<std::uint8_t> box;
    Append(box, 8 + (version >= 0 ? 4 : 0) + body.size(), 4);
    box.insert(box.end(), type.begin(), type.end());
    if (version >= 0) {
        Append(box, static_cast<std::uint64_t>(version) << 24, 4);
    }
    box.insert(box.end(), body.begin(), body.end());
    return box;
}

std::vector<std::uint8_t> Joined(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<std::uint8_t> Text(std::string_view text) {
    return {text.begin(), text.end()};
}

// An AVIF whose primary image, item 2 of type `derived` stated 2 x 2 with `description` as its
// data, is made from item 1 of type `source`, whose coded data is 16 zero bytes.
std::vector<std::uint8_t> DerivedAvif(std::string_view derived, std::string_view source,
                                      const std::vector<std::uint8_t>& description = {}) {
    const auto infe = [](int id, std::string_view type) {
        std::vector<std::uint8_t> body;
        Append(body, static_cast<std::uint64_t>(id), 2);
        Append(body, 0, 2);
        return Box("infe", Joined({body, Text(type), {0}}), 2);
    };
    std::vector<std::uint8_t> iinfBody;
    Append(iinfBody, 2, 2);
    std::vector<std::uint8_t> dimg;
    Append(dimg, 2, 2);
    Append(dimg, 1, 2);
    Append(dimg, 1, 2);
    std::vector<std::uint8_t> ispe;
    Append(ispe, 2, 4);
    Append(ispe, 2, 4);
    // Item 1 has the size and an AV1 configuration, item 2 the size.
    const std::vector<std::uint8_t> ipma{0, 0, 0, 2, 0, 1, 2, 0x81, 0x82, 0, 2, 1, 0x81};
    const auto meta = [&](std::uint32_t dataAt) {
        std::vector<std::uint8_t> iloc{0x44, 0x00};
        Append(iloc, 2, 2);
        const auto describedAt = static_cast<std::uint32_t>(dataAt + 16);
        for (const auto& [id, at, length] :
             {std::tuple{1u, dataAt, 16u}, std::tuple{2u, describedAt, std::uint32_t(description.size())}}) {
            Append(iloc, id, 2);
            Append(iloc, 0, 2);
            Append(iloc, 1, 2);
            Append(iloc, at, 4);
            Append(iloc, length, 4);
        }
        return Box(
            "meta",
            Joined(
                {Box("hdlr",
                     Joined({std::vector<std::uint8_t>(4), Text("pict"), std::vector<std::uint8_t>(13)}), 0),
                 Box("pitm", {0, 2}, 0), Box("iloc", iloc, 0),
                 Box("iinf", Joined({iinfBody, infe(1, source), infe(2, derived)}), 0),
                 Box("iref", Box("dimg", dimg), 0),
                 Box("iprp",
                     Joined({Box("ipco", Joined({Box("ispe", ispe, 0), Box("av1C", {0x81, 0x20, 0, 0})})),
                             Box("ipma", ipma, 0)}))}),
            0);
    };
    const auto ftyp = Box("ftyp", Text(std::string_view("avif\0\0\0\0avifmif1miaf", 20)));
    const std::uint32_t dataAt = static_cast<std::uint32_t>(ftyp.size() + meta(0).size() + 8);
    return Joined({ftyp, meta(dataAt), Box("mdat", Joined({std::vector<std::uint8_t>(16), description}))});
}

TEST(HeifReader, DerivedImagesLibheifCannotComposeSafelyAreRefusedBeforeDecoding) {
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string message;
    } cases[] = {
        // libheif 1.15 aborts the process on these two.
        {DerivedAvif("iden", "av02"),
         "Image AVIF incorrecte (image dérivée d'un élément qui n'est pas une image)"},
        {DerivedAvif("iden", "jpeg"),
         "Image AVIF incorrecte (image dérivée d'un élément qui n'est pas une image)"},
        {DerivedAvif("iovl", "av01"),
         "Image AVIF non prise en charge : image composée par superposition (iovl)"},
        // A grid of one tile composed at 24576 x 24576: libheif would take tens of gigabytes.
        {DerivedAvif("grid", "av01", {0, 0, 0, 0, 0x60, 0, 0x60, 0}),
         "Image AVIF incorrecte (grille plus grande que l'image)"},
        {DerivedAvif("grid", "av01", {0, 1, 0, 0, 0, 0, 0x60, 0, 0, 0, 0, 2}),
         "Image AVIF incorrecte (grille plus grande que l'image)"},
        // Made from an image, though a broken one: libheif's own refusal.
        {DerivedAvif("iden", "av01"), "Image AVIF incorrecte (données incorrectes)"},
        {DerivedAvif("grid", "av01", {0, 0, 0, 0, 0, 2, 0, 2}),
         "Image AVIF incorrecte (données incorrectes)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::ReadFailure(AvifPhotoFormat(), c.bytes), c.message);
    }
}

TEST(HeifReader, OverlaysAreRefused) {
    // libheif 1.15 reads outside its buffers composing this one.
    const auto files = test::CorpusFiles("avif", {".avif"});
    const auto overlay = std::find_if(files.begin(), files.end(), [](const auto& f) {
        return f.filename() == "overlay_outside_bounds.avif";
    });
    if (overlay == files.end()) {
        GTEST_SKIP() << "photo corpus absent";
    }
    std::FILE* file = std::fopen(overlay->c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<std::uint8_t> bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    std::fclose(file);
    EXPECT_EQ(test::ReadFailure(AvifPhotoFormat(), bytes),
              "Image AVIF non prise en charge : image composée par superposition (iovl)");
}

} // namespace
} // namespace varnelio
