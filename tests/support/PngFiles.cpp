/*
 * Writes PNG files in memory through libpng. MakePng packs each row into the file's bit layout,
 * then Write sets the chunks and sends the output through Append into one byte vector. PngPhoto
 * turns a bitmap into a PngPicture and takes the same path. WithPngSize and WithPngChunk instead
 * edit finished bytes at fixed offsets, so they need a file that opens with the signature and a
 * 13-byte IHDR.
 */
#include "tests/support/PngFiles.h"

#include <png.h>
#include <zlib.h>

#include <stdexcept>

namespace varnelio::test {

namespace {

// The io pointer is the vector that MakePng registers with png_set_write_fn, so that vector has to
// live until the last write.
void Append(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void Flush(png_structp) {}

// The size rounds up to whole bytes: three grey pixels of depth 2 take 6 bits, and (6 + 7) / 8
// gives 1 byte. The samples must hold width * channels values for each row up to y.
std::vector<std::uint8_t> PackedRow(const PngPicture& p, int y) {
    const int channels = PngChannels(p.colourType);
    const std::size_t values = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(channels);
    const std::uint16_t* row = p.samples.data() + values * static_cast<std::size_t>(y);
    std::vector<std::uint8_t> bytes((values * static_cast<std::size_t>(p.depth) + 7) / 8);
    for (std::size_t i = 0; i < values; ++i) {
        if (p.depth == 16) {
            // PNG stores 16-bit samples high byte first, so 0x1234 becomes 12 34 on a machine of
            // either byte order.
            bytes[2 * i] = static_cast<std::uint8_t>(row[i] >> 8);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(row[i]);
        } else if (p.depth == 8) {
            bytes[i] = static_cast<std::uint8_t>(row[i]);
        } else {
            // The leftmost sample takes the highest bits. At depth 2, sample 1 starts at bit 2 and
            // is shifted by 8 - 2 - 2 = 4. A value too large for the depth would spill into its
            // left neighbour.
            const std::size_t bit = i * static_cast<std::size_t>(p.depth);
            bytes[bit / 8] |= static_cast<std::uint8_t>(row[i] << (8 - p.depth - bit % 8));
        }
    }
    return bytes;
}

// The writing steps, where libpng may jump back; no object here needs destroying.
bool Write(png_structp png, png_infop info, const PngPicture& p, png_bytepp rows) {
    // libpng reports an error by jumping back here; the false result lets MakePng free the
    // structures before it throws.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), p.depth,
                 p.colourType, p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const auto& entry : p.palette) {
        palette.push_back({entry[0], entry[1], entry[2]});
    }
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    if (!p.paletteAlpha.empty()) {
        png_set_tRNS(png, info, p.paletteAlpha.data(), static_cast<int>(p.paletteAlpha.size()), nullptr);
    }
    if (p.colourKey) {
        png_color_16 key{};
        // A grey file uses only the gray member and a colour file the other three, so filling both
        // serves either type.
        key.gray = (*p.colourKey)[0];
        key.red = (*p.colourKey)[0];
        key.green = (*p.colourKey)[1];
        key.blue = (*p.colourKey)[2];
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (p.gamma > 0) {
        png_set_gAMA(png, info, p.gamma);
    }
    if (p.chromaticities) {
        const auto& c = *p.chromaticities;
        // libpng wants the white point first, while the array keeps it last, at 6 and 7.
        png_set_cHRM(png, info, c[6], c[7], c[0], c[1], c[2], c[3], c[4], c[5]);
    }
    if (p.srgb) {
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    }
    if (!p.iccProfile.empty()) {
        png_set_iCCP(png, info, "profil", PNG_COMPRESSION_TYPE_BASE, p.iccProfile.data(),
                     static_cast<png_uint_32>(p.iccProfile.size()));
    }
    // Copied because png_set_eXIf_1 takes a pointer to non-const bytes and the picture is const.
    std::vector<std::uint8_t> exif = p.exif;
    if (!exif.empty() && !p.exifAfterImage) {
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif.data());
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    // Set only after the image rows, the chunk is left for png_write_end and so lands behind the
    // image data.
    if (!exif.empty() && p.exifAfterImage) {
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif.data());
    }
    png_write_end(png, info);
    return true;
}

} // namespace

std::vector<std::uint8_t> PngPhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>& exif,
                                   const std::vector<std::uint8_t>& iccProfile) {
    PngPicture p;
    p.width = bitmap.Width();
    p.height = bitmap.Height();
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < p.width; ++x) {
            // Bitmap rows hold blue, green, red; PNG samples go red first.
            p.samples.insert(p.samples.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        }
    }
    // An eXIf chunk starts at the TIFF header, so the six bytes "Exif\0\0" are dropped; a block of
    // six bytes or fewer gives no chunk.
    if (exif.size() > 6) {
        p.exif.assign(exif.begin() + 6, exif.end());
    }
    p.iccProfile = iccProfile;
    return MakePng(p);
}

std::vector<std::uint8_t> WithPngSize(std::vector<std::uint8_t> png, std::uint32_t width,
                                      std::uint32_t height) {
    // The signature, then IHDR's length, type and data, then its checksum over type and data.
    constexpr std::size_t kType = 12;
    // 8 signature bytes and 4 length bytes put the type at 12 and the data at 16; 13 data bytes
    // later, at 29, comes the checksum.
    constexpr std::size_t kData = 16;
    constexpr std::size_t kChecksum = kData + 13;
    const auto put = [&png](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            png[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }
    };
    put(kData, width);
    put(kData + 4, height);
    // Computed after both sizes are in place, over 4 type bytes and 13 data bytes, 17 in all.
    put(kChecksum, static_cast<std::uint32_t>(crc32(0, png.data() + kType, 17)));
    return png;
}

// Exactly four characters are read from the type. The length field counts the data alone, so empty
// data gives a valid chunk of 12 bytes.
std::vector<std::uint8_t> WithPngChunk(std::vector<std::uint8_t> png, const char* type,
                                       const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> chunk;
    const auto put = [&chunk](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            chunk.push_back(static_cast<std::uint8_t>(value >> (24 - 8 * i)));
        }
    };
    put(static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The checksum leaves out the 4 length bytes at the front of the chunk.
    put(static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4))));
    // IHDR takes 4 + 4 + 13 + 4 = 25 bytes: length, type, data and checksum.
    constexpr std::ptrdiff_t kAfterHeader = 8 + 25; // the signature and IHDR
    png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
    return png;
}

int PngChannels(int colourType) {
    switch (colourType) {
    case kPngGreyAlpha:
        return 2;
    case kPngRgb:
        return 3;
    case kPngRgba:
        return 4;
    default:
        return 1;
    }
}

std::vector<std::uint8_t> MakePng(const PngPicture& picture) {
    std::vector<std::vector<std::uint8_t>> packed;
    std::vector<png_bytep> rows;
    for (int y = 0; y < picture.height; ++y) {
        packed.push_back(PackedRow(picture, y));
    }
    // These pointers lead into the packed rows, which must stay alive until Write returns.
    for (auto& row : packed) {
        rows.push_back(row.data());
    }
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Append, Flush);
    const bool written = Write(png, info, picture, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!written) {
        throw std::runtime_error("MakePng failed");
    }
    return out;
}

} // namespace varnelio::test
