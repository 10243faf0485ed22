// Writes the fuzz targets' seed inputs, all made here: BMP files of every header kind, depth and
// compression, JPEG files of every colour kind, camera data blocks and colour profiles. Run it
// once from the fuzz folder:
//   build/fuzz/fuzz_seeds fuzz/corpus

#include "pipeline/JpegEncoder.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/HeifFiles.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/JxlFiles.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/PngFiles.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TiffFiles.h"
#include "tests/support/WebpFiles.h"
#include "ultrahdr/UltraHdrWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace varnelio::test;
using varnelio::TRGBQuad;

// The stream is a temporary, so the file is flushed and closed when the statement ends. A file of
// the same name is replaced, and binary mode keeps the bytes unchanged. The folder must exist
// already, which main sees to before the first call.
void Save(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Byte x of row y is x * 37 + y * 11 modulo 256, so byte 7 of row 1 is 270 - 256 = 14. The values
// depend on nothing but the position, so each run gives the same bytes. Rows receives each row at
// exactly rowBytes bytes.
std::vector<std::uint8_t> Pattern(int rowBytes, int rows) {
    std::vector<std::vector<std::uint8_t>> all;
    for (int y = 0; y < rows; ++y) {
        std::vector<std::uint8_t> row;
        for (int x = 0; x < rowBytes; ++x) {
            row.push_back(static_cast<std::uint8_t>(x * 37 + y * 11));
        }
        all.push_back(row);
    }
    return Rows(all);
}

// Entry 10 is made from 70, 245 and 30. The casts wrap the products modulo 256, while 255 - i
// stays in range up to the 256 entries an 8-bit picture needs.
std::vector<TRGBQuad> Palette(int entries) {
    std::vector<TRGBQuad> palette;
    for (int i = 0; i < entries; ++i) {
        palette.push_back(Rgb(static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                              static_cast<std::uint8_t>(i * 3)));
    }
    return palette;
}

void WriteBmpSeeds(const fs::path& dir) {
    const int width = 7;
    const int height = 5;
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        // Six depths by three header sizes, less the one pair skipped below, make 17 files.
        for (std::uint32_t header : {12u, 40u, 108u}) {
            if (header == 12 && bits > 24) {
                continue;
            }
            BmpFields f;
            f.headerSize = header;
            f.width = width;
            // A negative height marks rows stored from the top down. The 12-byte header has only
            // an unsigned 16-bit height, where -5 would read as 65531, so it keeps the positive
            // value and bottom-up rows.
            f.height = header == 12 ? height : -height;
            f.bitCount = static_cast<std::uint16_t>(bits);
            // Depths up to 8 bits store palette indexes, so the palette has one entry for each
            // possible index: 2, 16 or 256.
            if (bits <= 8) {
                f.palette = Palette(1 << bits);
            }
            // The bits of a row are rounded up to whole bytes: 7 pixels take 1 byte at 1 bit, 35 /
            // 8 = 4 bytes at 4 bits and 21 bytes at 24 bits.
            f.pixels = Pattern((width * bits + 7) / 8, height);
            Save(dir / ("bmp-" + std::to_string(bits) + "bit-" + std::to_string(header) + ".bmp"),
                 BuildBmp(f));
        }
    }
    BmpFields fields;
    fields.width = width;
    fields.height = height;
    fields.bitCount = 16;
    // Compression 3 means that the channel masks come with the file; these three split the 16 bits
    // into 5, 6 and 5.
    fields.compression = 3;
    fields.masks = std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F};
    fields.pixels = Pattern(width * 2, height);
    Save(dir / "bmp-16bit-bitfields.bmp", BuildBmp(fields));

    // Run-length encoded: runs, end of line, delta, absolute run with padding, end of bitmap.
    BmpFields rle8;
    rle8.width = 8;
    rle8.height = 4;
    rle8.bitCount = 8;
    rle8.compression = 1;
    // Sixteen entries also cover each index a 4-bit pixel can hold, so the copy made for rle4
    // below keeps this palette.
    rle8.palette = Palette(16);
    rle8.pixels = {3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 2, 2, 1, 2, 5, 0, 0, 8, 3, 0, 1};
    Save(dir / "bmp-rle8.bmp", BuildBmp(rle8));
    BmpFields rle4 = rle8;
    rle4.bitCount = 4;
    rle4.compression = 2;
    // In order: a run of four pixels alternating 1 and 2; four literal pixels 3, 4, 5, 6, whose
    // two bytes need no padding; end of line; a delta of one right and one row on; a run 7, 8, 7;
    // end of bitmap. The first line fills the width of 8 exactly.
    rle4.pixels = {4, 0x12, 0, 4, 0x34, 0x56, 0, 0, 0, 2, 1, 1, 3, 0x78, 0, 1};
    Save(dir / "bmp-rle4.bmp", BuildBmp(rle4));
}

void WriteJpegSeeds(const fs::path& dir) {
    Save(dir / "jpeg-rgb.jpg", MakeJpeg(FixtureKind::Rgb, 33, 17, 75));
    Save(dir / "jpeg-progressive.jpg", MakeJpeg(FixtureKind::ProgressiveRgb, 24, 40, 60));
    Save(dir / "jpeg-grey.jpg", MakeJpeg(FixtureKind::Grey, 19, 13, 80));
    Save(dir / "jpeg-cmyk.jpg", MakeJpeg(FixtureKind::AdobeCmyk, 16, 9, 90));
    Save(dir / "jpeg-two-components.jpg", MakeJpeg(FixtureKind::TwoComponents, 8, 8, 90));
    auto cut = MakeJpeg(FixtureKind::Rgb, 40, 40, 50);
    // Keeps the first half of the bytes, so the file starts like a whole JPEG and its data stops
    // early.
    cut.resize(cut.size() / 2);
    Save(dir / "jpeg-cut-short.jpg", cut);
}

} // namespace

// Camera data blocks (first byte even) and colour profiles (first byte odd).
void WritePhotoDataSeeds(const fs::path& dir) {
    // Puts the selector byte in front of the block. PhotoDataFuzzer takes data[0] % 2 to choose
    // between camera data (0) and a profile (1), and passes on only what follows that byte.
    const auto save = [&](const std::string& name, std::uint8_t kind,
                          const std::vector<std::uint8_t>& block) {
        std::vector<std::uint8_t> bytes{kind};
        bytes.insert(bytes.end(), block.begin(), block.end());
        Save(dir / name, bytes);
    };
    ExifFixture full;
    // Any orientation but 1 makes the fuzz target pass true as the first value of its
    // ForWebVersion call, so this seed and the plain one can differ there.
    full.orientation = 6;
    full.gps = true;
    full.thumbnail = true;
    full.pixelWidth = 640;
    full.pixelHeight = 480;
    save("exif-full", 0, MakeExifBlock(full));
    save("exif-plain", 0, MakeExifBlock({}));
    save("icc-adobe-rgb", 1, AdobeRgbProfile());
    save("icc-grey", 1, LinearGreyProfile());
    save("icc-srgb", 1, SrgbProfile());
    save("icc-lab", 1, LabProfile());
}

// PNG files of every colour type, with transparency, interlacing and the chunks the reader keeps.
void WritePngSeeds(const fs::path& dir) {
    const auto exif = MakeExifBlock({.orientation = 6});
    Save(dir / "png-photo.png", PngPhoto(NoiseBitmap(9, 7, 1), exif, AdobeRgbProfile()));
    const struct {
        const char* name;
        int colourType;
        int depth;
        bool interlaced;
    } kinds[] = {
        {"png-grey1.png", kPngGrey, 1, false},
        {"png-grey16-interlaced.png", kPngGrey, 16, true},
        {"png-grey-alpha8.png", kPngGreyAlpha, 8, false},
        {"png-rgb16.png", kPngRgb, 16, false},
        {"png-rgba16-interlaced.png", kPngRgba, 16, true},
        {"png-palette4.png", kPngPalette, 4, false},
        {"png-palette8-interlaced.png", kPngPalette, 8, true},
    };
    for (const auto& kind : kinds) {
        PngPicture p;
        p.width = 11;
        p.height = 6;
        p.colourType = kind.colourType;
        p.depth = kind.depth;
        p.interlaced = kind.interlaced;
        // The largest sample the depth can hold: 1 for 1 bit, 15 for 4 bits, 65535 for 16 bits.
        const int max = (1 << kind.depth) - 1;
        for (int i = 0; i < p.width * p.height * PngChannels(kind.colourType); ++i) {
            // The remainder keeps each sample within the depth: at 4 bits the series starts 5, 10,
            // 15, 4. For palette pictures this also keeps each index inside the max + 1 entries
            // built below.
            p.samples.push_back(static_cast<std::uint16_t>((i * 37 + 5) % (max + 1)));
        }
        if (kind.colourType == kPngPalette) {
            for (int i = 0; i <= max; ++i) {
                p.palette.push_back({static_cast<std::uint8_t>(i * 9), static_cast<std::uint8_t>(255 - i),
                                     static_cast<std::uint8_t>(i * 5)});
            }
            // Only the first three entries get an alpha: clear, partly clear and opaque. PNG lets
            // this list be shorter than the palette and treats the remaining entries as opaque.
            p.paletteAlpha = {0, 90, 255};
        }
        if (kind.colourType == kPngRgb) {
            // The transparent colour is copied from the first pixel, here 5, 42, 79, so at least
            // one pixel matches it. PNG allows such a key for grey and RGB pictures but not for
            // those with an alpha channel.
            p.colourKey = std::array<std::uint16_t, 3>{p.samples[0], p.samples[1], p.samples[2]};
            p.gamma = 1.0;
            p.chromaticities = std::array<double, 8>{0.68, 0.32, 0.265, 0.69, 0.15, 0.06, 0.3127, 0.329};
        }
        if (kind.colourType == kPngGrey && kind.depth == 1) {
            p.srgb = true;
            // Skips six bytes, the length of the "Exif" marker and two zeros that lead the block
            // in a JPEG; PNG's own chunk starts directly at the TIFF header. The block must be at
            // least six bytes long.
            p.exif.assign(exif.begin() + 6, exif.end());
            p.exifAfterImage = true;
        }
        Save(dir / kind.name, MakePng(p));
    }
}

// WebP files: lossy and lossless, with and without alpha, an animation, camera data and profile.
void WriteWebpSeeds(const fs::path& dir) {
    const int width = 13;
    const int height = 9;
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint8_t> other;
    for (int i = 0; i < width * height; ++i) {
        // Alpha is i * 11 modulo 256, so it starts at 0, climbs to 253 at pixel 23 and wraps to 8
        // at pixel 24. The second picture is opaque throughout, which makes the animation's two
        // frames differ in colour and in alpha.
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 3),
                                 static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 11)});
        other.insert(other.end(), {static_cast<std::uint8_t>(i), 0, 90, 255});
    }
    Save(dir / "webp-lossy.webp", MakeWebp(width, height, rgba, WebpKind::Lossy, false));
    Save(dir / "webp-lossy-alpha.webp", MakeWebp(width, height, rgba, WebpKind::Lossy));
    Save(dir / "webp-lossless-alpha.webp", MakeWebp(width, height, rgba, WebpKind::Lossless));
    Save(dir / "webp-animation.webp", MakeWebpAnimation(width, height, {rgba, other}));
    Save(dir / "webp-photo.webp",
         WebpPhoto(NoiseBitmap(9, 7, 2), MakeExifBlock({.orientation = 8}), SrgbProfile()));
}

// TIFF files: colour, grey, palette, CMYK, alpha, 16 bits, tiles, planes, two pages, camera data.
void WriteTiffSeeds(const fs::path& dir) {
    // The count is fixed to 11 by 6 pixels, so a picture using it must have that size and the same
    // number of channels; max must match its depth, as 15 does for 4 bits.
    const auto samples = [](int channels, int max) {
        std::vector<std::uint16_t> values;
        for (int i = 0; i < 11 * 6 * channels; ++i) {
            values.push_back(static_cast<std::uint16_t>((i * 37 + 5) % (max + 1)));
        }
        return values;
    };
    std::vector<std::uint16_t> palette;
    // Three channels of 16 entries, as a 4-bit picture needs. The last value is 47 * 1361 = 63967,
    // so the 16-bit cast never wraps.
    for (int i = 0; i < 3 * 16; ++i) {
        palette.push_back(static_cast<std::uint16_t>(i * 1361));
    }
    const TiffPicture base{.width = 11, .height = 6, .samples = samples(3, 255)};
    // Fields not named in a row keep TiffPicture's defaults, and those named must follow its
    // declaration order. The numbers are TIFF tag values: compression 5 is LZW, 7 JPEG and 8
    // Deflate; photometric 1 is grey, 3 palette, 5 CMYK and 6 YCbCr.
    const struct {
        const char* name;
        TiffPicture picture;
    } kinds[] = {
        {"tiff-rgb-lzw.tiff", {.width = 11, .height = 6, .compression = 5, .samples = samples(3, 255)}},
        {"tiff-rgba16-tiles.tiff",
         {.width = 11,
          .height = 6,
          .channels = 4,
          .alpha = true,
          .depth = 16,
          .tiled = true,
          .samples = samples(4, 65535)}},
        {"tiff-grey4.tiff",
         {.width = 11, .height = 6, .photometric = 1, .channels = 1, .depth = 4, .samples = samples(1, 15)}},
        {"tiff-palette4.tiff",
         {.width = 11,
          .height = 6,
          .photometric = 3,
          .channels = 1,
          .depth = 4,
          .samples = samples(1, 15),
          .palette = palette}},
        {"tiff-cmyk-planes.tiff",
         {.width = 11,
          .height = 6,
          .photometric = 5,
          .channels = 4,
          .compression = 8,
          .separatePlanes = true,
          .samples = samples(4, 255)}},
        {"tiff-ycbcr-jpeg.tiff",
         {.width = 11, .height = 6, .photometric = 6, .compression = 7, .samples = samples(3, 255)}},
    };
    for (const auto& kind : kinds) {
        Save(dir / kind.name, MakeTiff({kind.picture}));
    }
    // The second page is the 4-bit grey row of the table, found by its position, so the pages
    // differ in channels and depth. Reordering the table changes this file.
    Save(dir / "tiff-two-pages.tiff", MakeTiff({base, kinds[2].picture}));
    Save(dir / "tiff-photo.tiff",
         TiffPhoto(NoiseBitmap(9, 7, 3), MakeExifBlock({.orientation = 6}), AdobeRgbProfile()));
}

// HEIC and AVIF files: 8 and 10 bits, HDR, alpha, a grid (a height that is no whole number of
// coding blocks), camera data and profile.
void WriteHeifSeeds(const fs::path& heif, const fs::path& avif) {
    // Unlike the TIFF helper, this one takes the size as well; width, height and channels must
    // repeat those of the picture the samples go to.
    const auto samples = [](int width, int height, int channels, int max) {
        std::vector<std::uint16_t> values;
        for (int i = 0; i < width * height * channels; ++i) {
            values.push_back(static_cast<std::uint16_t>((i * 37 + 5) % (max + 1)));
        }
        return values;
    };
    Save(heif / "heif-8.heic", MakeHeif({.width = 16, .height = 16, .samples = samples(16, 16, 3, 255)}));
    Save(heif / "heif-grid.heic", MakeHeif({.width = 24, .height = 20, .samples = samples(24, 20, 3, 255)}));
    // Ten bits per sample allow values up to 1023, hence the larger max.
    Save(heif / "heif-10-pq.heic", MakeHeif({.width = 16,
                                             .height = 16,
                                             .depth = 10,
                                             .samples = samples(16, 16, 3, 1023),
                                             .nclx = HeifNclx{9, 16, 9}}));
    Save(heif / "heif-photo.heic",
         HeifPhoto(NoiseBitmap(9, 7, 4), MakeExifBlock({.orientation = 6}), AdobeRgbProfile()));
    Save(avif / "avif-8.avif", MakeHeif({.width = 16,
                                         .height = 16,
                                         .avif = true,
                                         .samples = samples(16, 16, 3, 255),
                                         .nclx = HeifNclx{12, 13, 6}}));
    Save(avif / "avif-alpha.avif",
         MakeHeif(
             {.width = 16, .height = 16, .alpha = true, .avif = true, .samples = samples(16, 16, 4, 255)}));
    // Streams coding more pixels than their files state, refused by their headers.
    for (const bool av1 : {false, true}) {
        // The picture is coded at 160 by 16, or 2560 pixels, and the file is then made to state 16
        // by 16, or 256. A reader that trusts the stated size alone would expect a tenth of what
        // the stream holds.
        const auto file = WithHeifSize(
            MakeHeif({.width = 160, .height = 16, .avif = av1, .samples = samples(160, 16, 3, 255)}), 16, 16);
        Save(av1 ? avif / "avif-coded-larger-than-stated.avif" : heif / "heif-coded-larger-than-stated.heic",
             file);
    }
}

// Ultra HDR files of one and of three channels, and one whose gain map has lost its values.
void WriteUltraHdrSeeds(const fs::path& dir) {
    const std::vector<std::uint8_t> primary = varnelio::EncodeJpeg(GradientBitmap(16, 12), 75);
    // The map is a quarter of the primary on each side, 4 by 3 against 16 by 12, and is a complete
    // JPEG of its own.
    const std::vector<std::uint8_t> map = varnelio::EncodeJpeg(GradientBitmap(4, 3), 75);
    varnelio::GainMapValues values;
    values.gainMapMax = {2, 2, 2};
    values.hdrCapacityMax = 2;
    Save(dir / "ultrahdr-grey.jpg", varnelio::WriteUltraHdr(primary, map, values));
    // The same values object is used again, so the colour file keeps the maximum and capacity set
    // above and adds a different minimum for each channel.
    values.channels = 3;
    values.gainMapMin = {0.1, 0.2, 0.3};
    Save(dir / "ultrahdr-colour.jpg", varnelio::WriteUltraHdr(primary, map, values));
    std::vector<std::uint8_t> noValues = varnelio::WriteUltraHdr(primary, map, values);
    // Drops the last map.size() - 2 bytes: with a map of 700 bytes, 698 go. The front of the file,
    // with the primary, stays as written, so what it announces about the gain map no longer
    // matches what follows.
    noValues.resize(noValues.size() - map.size() + 2);
    Save(dir / "ultrahdr-cut-short.jpg", noValues);
}

// JPEG XL files: lossless and lossy, grey with alpha, 16 bits, turned, an animation, camera data
// (plain and compressed) and a profile.
void WriteJxlSeeds(const fs::path& dir) {
    // The count is in bytes, not samples, and the values wrap modulo 256: byte 7 is 264 - 256 = 8.
    const auto samples = [](int count) {
        std::vector<std::uint8_t> values;
        for (int i = 0; i < count; ++i) {
            values.push_back(static_cast<std::uint8_t>(i * 37 + 5));
        }
        return values;
    };
    Save(dir / "jxl-lossless.jxl", MakeJxl({.width = 16, .height = 16, .samples = samples(16 * 16 * 3)}));
    Save(dir / "jxl-lossy.jxl",
         MakeJxl({.width = 16, .height = 16, .samples = samples(16 * 16 * 3), .lossless = false}));
    // 9 by 7 pixels, two channels and two bytes for each 16-bit sample make 252 bytes; leaving out
    // the last factor would give half of what is needed.
    Save(dir / "jxl-grey-alpha-16.jxl",
         MakeJxl({.width = 9, .height = 7, .channels = 2, .bits = 16, .samples = samples(9 * 7 * 2 * 2)}));
    // The samples are 96 bytes, one frame's worth, though two frames are asked for.
    Save(dir / "jxl-turned-animation.jxl",
         MakeJxl({.width = 8, .height = 4, .samples = samples(8 * 4 * 3), .orientation = 6, .frames = 2}));
    Save(dir / "jxl-photo.jxl", MakeJxl({.width = 9,
                                         .height = 7,
                                         .channels = 4,
                                         .samples = samples(9 * 7 * 4),
                                         .exif = MakeExifBlock({.orientation = 6}),
                                         .compressedBoxes = true,
                                         .iccProfile = AdobeRgbProfile()}));
}

int main(int argc, char** argv) {
    // Exactly one argument is accepted; otherwise the exit code is 2 and nothing has been created.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds CORPUS_FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1];
    // These subfolders can all feed PhotoFormatFuzzer, which picks the reader from the first
    // bytes, and ReplayMain finds them because it walks folders recursively.
    const fs::path formats = root / "photo-formats";
    // Each folder passed to a writer below must be listed here, since Save opens files without
    // creating folders.
    for (const fs::path& folder : {root / "bmp", root / "jpeg", root / "export", root / "photodata",
                                   root / "ultrahdr", formats / "png", formats / "webp", formats / "tiff",
                                   formats / "heif", formats / "avif", formats / "jxl"}) {
        // Creates missing parents too and accepts a folder that is already there, so the program
        // can run again over an existing corpus. A failure throws and ends the run before any seed
        // is written.
        fs::create_directories(folder);
    }
    WriteBmpSeeds(root / "bmp");
    WriteJpegSeeds(root / "jpeg");
    // The BMP and JPEG seeds are written a second time because ExportFuzzer takes both kinds and
    // tells them apart by a first byte of "B".
    WriteBmpSeeds(root / "export");
    WriteJpegSeeds(root / "export");
    WritePhotoDataSeeds(root / "photodata");
    WritePngSeeds(formats / "png");
    WriteWebpSeeds(formats / "webp");
    WriteTiffSeeds(formats / "tiff");
    WriteHeifSeeds(formats / "heif", formats / "avif");
    WriteUltraHdrSeeds(root / "ultrahdr");
    WriteJxlSeeds(formats / "jxl");
    return 0;
}
