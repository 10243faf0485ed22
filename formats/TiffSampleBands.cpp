/*
 * Turns the strips or tiles libtiff decodes into rows of packed samples, keeping the colours and
 * at most the first extra sample, as alpha, and making grey count from black. DirectTiffLayout
 * first decides whether a picture qualifies, and its layout sizes the buffers. Row serves pointers
 * into one band buffer; for a row outside it, ReadBand refills the band through ReadStrips or
 * ReadTiles, whose pieces Gather copies into place. Both buffers are reused, so a row pointer
 * holds only until another band is read.
 */
#include "formats/TiffSampleBands.h"

#include "formats/TiffLibrary.h"

#include <algorithm>
#include <cstring>

namespace varnelio {

std::optional<TiffSampleLayout> DirectTiffLayout(TIFF* tiff) {
    std::uint16_t bits = 0;
    std::uint16_t samples = 1;
    std::uint16_t photometric = 0;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    std::uint16_t compression = COMPRESSION_NONE;
    const TiffLibrary& tiffLibrary = Libtiff();
    tiffLibrary.TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    tiffLibrary.TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    tiffLibrary.TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    tiffLibrary.TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    tiffLibrary.TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    // The photometric tag has no default in libtiff, hence the plain TIFFGetField. Without this
    // test a picture lacking the tag would go on with 0, which is PHOTOMETRIC_MINISWHITE, and come
    // out inverted.
    if (tiffLibrary.TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) == 0 || (bits != 8 && bits != 16) ||
        format != SAMPLEFORMAT_UINT || compression == COMPRESSION_OJPEG) {
        return std::nullopt;
    }
    const int colours = photometric == PHOTOMETRIC_RGB                                                   ? 3
                        : photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ? 1
                                                                                                         : 0;
    if (colours == 0 || samples < colours) {
        return std::nullopt;
    }
    TiffSampleLayout layout;
    layout.samplesPerPixel = samples;
    layout.bytesPerSample = bits / 8;
    layout.separatePlanes = planar == PLANARCONFIG_SEPARATE;
    layout.minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
    for (int c = 0; c < colours; ++c) {
        layout.kept.push_back(c);
    }
    if (samples > colours) {
        std::uint16_t count = 0;
        const std::uint16_t* types = nullptr;
        // The types array belongs to libtiff and is not freed here. Only its first entry counts;
        // later extra samples are dropped.
        tiffLibrary.TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &count, &types);
        const std::uint16_t type = count > 0 && types != nullptr ? types[0] : EXTRASAMPLE_UNSPECIFIED;
        // libtiff's own reading: an RGB picture's unspecified fourth sample is associated alpha,
        // a grey picture's is no alpha.
        const bool alpha = type == EXTRASAMPLE_ASSOCALPHA || type == EXTRASAMPLE_UNASSALPHA ||
                           (type == EXTRASAMPLE_UNSPECIFIED && colours == 3);
        if (alpha) {
            // Alpha directly follows the colours, so its index is their count. RGB with five
            // samples, the first extra one unassociated alpha, keeps 0, 1, 2, 3 and is not
            // premultiplied.
            layout.kept.push_back(colours);
            layout.rows.premultiplied = type != EXTRASAMPLE_UNASSALPHA;
        }
    }
    layout.rows.channels = static_cast<int>(layout.kept.size());
    layout.rows.maxValue = bits == 16 ? 65535 : 255;
    return layout;
}

std::int64_t TiffSampleBands::Bytes(TIFF* tiff, const TiffSampleLayout& layout, std::uint32_t width,
                                    std::uint32_t bandRows) {
    // Widening the width first makes the product 64-bit. The sum mirrors the two buffers the
    // constructor allocates, so a change to either has to be made in both.
    const std::int64_t band = std::int64_t{width} * bandRows * static_cast<std::int64_t>(layout.kept.size()) *
                              layout.bytesPerSample;
    const std::int64_t piece = Libtiff().TIFFIsTiled(tiff) != 0
                                   ? static_cast<std::int64_t>(Libtiff().TIFFTileSize64(tiff))
                                   : static_cast<std::int64_t>(Libtiff().TIFFStripSize64(tiff));
    return band + piece;
}

// pixelBytes_ is computed from layout_, not from the moved-from parameter, which relies on layout_
// being declared before it in the class.
TiffSampleBands::TiffSampleBands(TIFF* tiff, TiffSampleLayout layout, std::uint32_t width,
                                 std::uint32_t height, std::uint32_t bandRows, std::function<void()> fail)
    : tiff_(tiff), layout_(std::move(layout)), width_(width), height_(height), bandRows_(bandRows),
      fail_(std::move(fail)),
      pixelBytes_(layout_.kept.size() * static_cast<std::size_t>(layout_.bytesPerSample)) {
    band_.resize(static_cast<std::size_t>(width_) * bandRows_ * pixelBytes_);
    const std::int64_t piece = Libtiff().TIFFIsTiled(tiff_) != 0
                                   ? static_cast<std::int64_t>(Libtiff().TIFFTileSize64(tiff_))
                                   : static_cast<std::int64_t>(Libtiff().TIFFStripSize64(tiff_));
    piece_.resize(static_cast<std::size_t>(std::max<std::int64_t>(piece, 0)));
}

// `y` must be below the height, since ReadBand subtracts the band's top from it unsigned.
// bandHeld_ starts at 0, so the first call reads a band whatever the row.
const std::uint8_t* TiffSampleBands::Row(std::uint32_t y) {
    if (y < bandTop_ || y >= bandTop_ + bandHeld_) {
        // Rounds down to the band's first row: with bands of 16 rows, row 37 gives 32. In a
        // picture of 40 rows that band then holds 8.
        ReadBand(y / bandRows_ * bandRows_);
    }
    return band_.data() + static_cast<std::size_t>(y - bandTop_) * width_ * pixelBytes_;
}

void TiffSampleBands::ReadBand(std::uint32_t top) {
    const std::uint32_t rows = std::min(bandRows_, height_ - top);
    // Nothing counts as held while the buffer is being overwritten. If fail_ throws halfway, the
    // next Row reads the band again instead of serving a mixture of two.
    bandHeld_ = 0;
    if (Libtiff().TIFFIsTiled(tiff_) != 0) {
        ReadTiles(top, rows);
    } else {
        ReadStrips(top, rows);
    }
    if (layout_.minIsWhite) {
        InvertGrey(rows);
    }
    bandTop_ = top;
    bandHeld_ = rows;
}

namespace {

std::uint32_t Load(const std::uint8_t* at, std::size_t bytes) {
    if (bytes == 1) {
        return *at;
    }
    std::uint16_t value = 0;
    // Copied rather than read through a cast pointer, as the byte buffer promises no 16-bit
    // alignment. The value is in the machine's own byte order, in which libtiff delivers samples.
    std::memcpy(&value, at, 2);
    return value;
}

void Store(std::uint8_t* at, std::size_t bytes, std::uint32_t value) {
    if (bytes == 1) {
        *at = static_cast<std::uint8_t>(value);
        return;
    }
    const auto word = static_cast<std::uint16_t>(value);
    std::memcpy(at, &word, 2);
}

} // namespace

// The grey sample counts from white; carrying its alpha multiplied in, from the alpha.
void TiffSampleBands::InvertGrey(std::uint32_t rows) {
    const std::size_t bps = static_cast<std::size_t>(layout_.bytesPerSample);
    const std::uint32_t max = static_cast<std::uint32_t>(layout_.rows.maxValue);
    const bool alpha = layout_.kept.size() > 1;
    const std::size_t end = static_cast<std::size_t>(rows) * width_ * pixelBytes_;
    for (std::size_t at = 0; at < end; at += pixelBytes_) {
        std::uint8_t* pixel = band_.data() + at;
        const std::uint32_t grey = Load(pixel, bps);
        // White is the alpha when the grey is multiplied by it, else the full value. At 8 bits, a
        // stored 28 with alpha 128 becomes 100 if premultiplied, 227 if not.
        const std::uint32_t white = alpha && layout_.rows.premultiplied ? Load(pixel + bps, bps) : max;
        // A premultiplied grey above its alpha gives 0; the unsigned difference would wrap to a
        // bright value.
        Store(pixel, bps, white >= grey ? white - grey : 0);
    }
}

// Copying begins at the strip's first row, so bands have to start where strips do. fail_ is
// expected to throw, because returning from it would let Gather use an incomplete piece.
void TiffSampleBands::ReadStrips(std::uint32_t top, std::uint32_t rows) {
    const std::size_t rowSamples =
        static_cast<std::size_t>(width_) *
        (layout_.separatePlanes ? 1 : static_cast<std::size_t>(layout_.samplesPerPixel));
    // Only the band's own rows are required, which lets the last strip be short. Eight rows of 100
    // contiguous 16-bit RGB pixels need 8 * 300 * 2 = 4800 bytes, or 1600 for each separate plane.
    const std::size_t needed = rows * rowSamples * static_cast<std::size_t>(layout_.bytesPerSample);
    const auto read = [&](int plane) {
        const tmsize_t got = Libtiff().TIFFReadEncodedStrip(
            tiff_, Libtiff().TIFFComputeStrip(tiff_, top, static_cast<std::uint16_t>(plane)), piece_.data(),
            static_cast<tmsize_t>(piece_.size()));
        if (got < 0 || static_cast<std::size_t>(got) < needed) {
            fail_();
        }
    };
    if (!layout_.separatePlanes) {
        read(0);
        Gather(piece_.data(), width_, -1, 0, width_, rows);
        return;
    }
    for (const int sample : layout_.kept) {
        // Each plane is gathered before the next is read, since both reads decode into piece_.
        read(sample);
        Gather(piece_.data(), width_, sample, 0, width_, rows);
    }
}

void TiffSampleBands::ReadTiles(std::uint32_t top, std::uint32_t rows) {
    std::uint32_t tileWidth = 0;
    std::uint32_t tileLength = 0;
    Libtiff().TIFFGetField(tiff_, TIFFTAG_TILEWIDTH, &tileWidth);
    Libtiff().TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &tileLength);
    // Both sizes stay 0 if their tags are missing. A zero width would keep the loop below from
    // advancing, and a tile shorter than the band could not fill its rows.
    if (tileWidth == 0 || tileLength < rows) {
        fail_();
    }
    const std::size_t tileSamples =
        static_cast<std::size_t>(tileWidth) * tileLength *
        (layout_.separatePlanes ? 1 : static_cast<std::size_t>(layout_.samplesPerPixel));
    // A whole tile is required even at the picture's edges, because TIFF pads edge tiles to full
    // size.
    const std::size_t needed = tileSamples * static_cast<std::size_t>(layout_.bytesPerSample);
    for (std::uint32_t x = 0; x < width_; x += tileWidth) {
        // Leaves out the padding on the right: a width of 600 with tiles of 256 takes 256, 256 and
        // then 88 columns.
        const std::uint32_t columns = std::min(tileWidth, width_ - x);
        const auto read = [&](int plane) {
            const tmsize_t got = Libtiff().TIFFReadEncodedTile(
                tiff_, Libtiff().TIFFComputeTile(tiff_, x, top, 0, static_cast<std::uint16_t>(plane)),
                piece_.data(), static_cast<tmsize_t>(piece_.size()));
            if (got < 0 || static_cast<std::size_t>(got) < needed || piece_.size() < needed) {
                fail_();
            }
        };
        if (!layout_.separatePlanes) {
            read(0);
            Gather(piece_.data(), tileWidth, -1, x, columns, rows);
            continue;
        }
        for (const int sample : layout_.kept) {
            read(sample);
            Gather(piece_.data(), tileWidth, sample, x, columns, rows);
        }
    }
}

void TiffSampleBands::Gather(const std::uint8_t* from, std::uint32_t fromPixels, int plane, std::uint32_t x,
                             std::uint32_t columns, std::uint32_t rows) {
    const std::size_t bps = static_cast<std::size_t>(layout_.bytesPerSample);
    const std::size_t spp = static_cast<std::size_t>(layout_.samplesPerPixel);
    const std::size_t fromPixelBytes = plane < 0 ? spp * bps : bps;
    const std::vector<int>& kept = layout_.kept;
    // The plane's place within a kept pixel. Callers pass planes taken from kept, so the search
    // finds one.
    const std::size_t at =
        plane < 0 ? 0 : static_cast<std::size_t>(std::find(kept.begin(), kept.end(), plane) - kept.begin());
    for (std::uint32_t r = 0; r < rows; ++r) {
        // Source rows are a full strip or tile apart, even when fewer columns are copied; target
        // rows are a picture width apart.
        const std::uint8_t* source = from + static_cast<std::size_t>(r) * fromPixels * fromPixelBytes;
        std::uint8_t* target = band_.data() + (static_cast<std::size_t>(r) * width_ + x) * pixelBytes_;
        // With every sample kept, source and band pixels have the same bytes in the same order, so
        // a row goes over in one copy.
        if (plane < 0 && kept.size() == spp) {
            std::memcpy(target, source, columns * pixelBytes_);
            continue;
        }
        for (std::uint32_t c = 0; c < columns; ++c) {
            if (plane < 0) {
                // Closes the gaps left by dropped samples: with five 8-bit samples of which four
                // are kept, pixel 2 moves from byte 10 to byte 8 of its row.
                for (std::size_t k = 0; k < kept.size(); ++k) {
                    std::memcpy(target + c * pixelBytes_ + k * bps,
                                source + c * fromPixelBytes + static_cast<std::size_t>(kept[k]) * bps, bps);
                }
            } else {
                std::memcpy(target + c * pixelBytes_ + at * bps, source + c * bps, bps);
            }
        }
    }
}

} // namespace varnelio
