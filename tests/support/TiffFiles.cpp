/*
 * Writes TIFF files into memory with libtiff, whose file access goes through callbacks on a
 * MemoryFile. MakeTiff opens one such file and has WritePage add each picture: tags first, then
 * tiles or scanlines packed by Packed, then the directory. A page with an original date needs its
 * directory written twice, because the EXIF directory's offset is known only afterwards. TiffPhoto
 * builds a single page from a bitmap and a few tags read out of an EXIF block.
 */
#include "tests/support/TiffFiles.h"

#include <libexif/exif-data.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace varnelio::test {

namespace {

// A file in memory that libtiff writes, seeks in and reads back.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    // May lie beyond the end after a seek; the next write fills the gap with zeros.
    std::size_t at = 0;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* f = static_cast<MemoryFile*>(handle);
    // Cut to what is left: at position 8 of 10 bytes, a request for 4 gives 2, and a position past
    // the end gives 0.
    const std::size_t n =
        std::min(static_cast<std::size_t>(size), f->bytes.size() - std::min(f->at, f->bytes.size()));
    std::memcpy(buffer, f->bytes.data() + f->at, n);
    f->at += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* f = static_cast<MemoryFile*>(handle);
    const auto* data = static_cast<const std::uint8_t*>(buffer);
    // Grows only when the write passes the end. Writes inside the file overwrite, as libtiff needs
    // when it goes back to fill in directory offsets.
    if (f->bytes.size() < f->at + static_cast<std::size_t>(size)) {
        f->bytes.resize(f->at + static_cast<std::size_t>(size));
    }
    std::memcpy(f->bytes.data() + f->at, data, static_cast<std::size_t>(size));
    f->at += static_cast<std::size_t>(size);
    return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(handle);
    const std::size_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->at : f->bytes.size();
    f->at = base + static_cast<std::size_t>(offset);
    return f->at;
}

// There is nothing to release: MakeTiff owns the memory and still reads it after TIFFClose.
int CloseProc(thandle_t) {
    return 0;
}

toff_t SizeProc(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->bytes.size();
}

// Zero says the file cannot be mapped, so libtiff reads through ReadProc instead.
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

void Require(bool done, const char* what) {
    if (!done) {
        throw std::runtime_error(std::string("libtiff: ") + what);
    }
}

// One plane's (or every channel's) samples of rows [y0, y0 + rows) and columns [x0, x0 + columns),
// packed as the file stores them; outside the picture, zeros.
std::vector<std::uint8_t> Packed(const TiffPicture& p, int x0, int y0, int columns, int rows, int plane) {
    // A negative plane stands for all channels interleaved, any other for that one channel alone.
    const int channels = plane < 0 ? p.channels : 1;
    std::vector<std::uint8_t> bytes;
    for (int y = y0; y < y0 + rows; ++y) {
        // Every row starts on a byte boundary: 3 samples of depth 4 take 12 bits, rounded up to 2
        // bytes.
        std::vector<std::uint8_t> row((static_cast<std::size_t>(columns) * channels * p.depth + 7) / 8);
        for (int x = x0; x < x0 + columns; ++x) {
            for (int c = 0; c < channels; ++c) {
                const std::size_t i = static_cast<std::size_t>((x - x0) * channels + c);
                std::uint16_t v = 0;
                // Tiles at the right and bottom edges reach past the picture. At width 40 the
                // second tile covers columns 32 to 63, and 40 to 63 stay zero.
                if (x < p.width && y < p.height) {
                    // The picture's samples are interleaved even when the file keeps planes apart,
                    // so the step is always p.channels: plane 2 of pixel 5 in the first row of an
                    // RGB picture is sample 17.
                    v = p.samples[(static_cast<std::size_t>(y) * p.width + x) * p.channels +
                                  static_cast<std::size_t>(plane < 0 ? c : plane)];
                }
                if (p.depth == 16) {
                    std::memcpy(&row[2 * i], &v, 2); // the machine's order, as libtiff takes it
                } else if (p.depth == 8) {
                    row[i] = static_cast<std::uint8_t>(v);
                } else {
                    // The first sample takes the high bits: at depth 4, sample 1 starts at bit 4
                    // and is shifted by 0, into the low half.
                    const std::size_t bit = i * static_cast<std::size_t>(p.depth);
                    row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - p.depth - bit % 8));
                }
            }
        }
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

// The layout tags must be set before any image data, since libtiff settles strips, tiles and codec
// from them at the first write.
void WritePage(TIFF* tiff, const TiffPicture& p) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(p.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(p.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(p.depth));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(p.channels));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(p.photometric));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(p.compression));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, p.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    if (p.alpha) {
        const std::uint16_t extra = p.associatedAlpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (p.photometric == PHOTOMETRIC_SEPARATED) {
        TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    }
    // libtiff knows the JPEG settings only once that compression is chosen, so this has to follow
    // the compression tag.
    if (p.compression == COMPRESSION_JPEG) {
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 95);
        if (p.photometric == PHOTOMETRIC_YCBCR) {
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB); // libtiff takes RGB in
        }
    }
    if (!p.palette.empty()) {
        // The palette holds all reds, then all greens, then all blues: 48 values for depth 4 give
        // n = 16 and parts at 0, 16 and 32. libtiff reads 2^depth values from each part.
        const std::size_t n = p.palette.size() / 3;
        TIFFSetField(tiff, TIFFTAG_COLORMAP, p.palette.data(), p.palette.data() + n,
                     p.palette.data() + 2 * n);
    }
    if (p.orientation != 0) {
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(p.orientation));
    }
    if (!p.make.empty()) {
        TIFFSetField(tiff, TIFFTAG_MAKE, p.make.c_str());
    }
    if (!p.iccProfile.empty()) {
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(p.iccProfile.size()),
                     p.iccProfile.data());
    }
    const int planes = p.separatePlanes ? p.channels : 1;
    if (!p.dateTimeOriginal.empty()) {
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, std::uint64_t{0}); // made right once the directory is written
    }
    if (p.tiled) {
        // TIFF wants tile sides in multiples of 16.
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 32u);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 32u);
        for (int plane = 0; plane < planes; ++plane) {
            for (int y = 0; y < p.height; y += 32) {
                for (int x = 0; x < p.width; x += 32) {
                    // Always a full 32 x 32 tile, even at the edges, because TIFFWriteTile takes
                    // whole tiles.
                    auto tile = Packed(p, x, y, 32, 32, p.separatePlanes ? plane : -1);
                    Require(TIFFWriteTile(tiff, tile.data(), static_cast<std::uint32_t>(x),
                                          static_cast<std::uint32_t>(y), 0,
                                          static_cast<std::uint16_t>(plane)) >= 0,
                            "tile");
                }
            }
        }
    } else {
        // JPEG strips need a row count that fits its coding blocks, at most 16 rows high.
        // Otherwise 3 rows per strip split even small pictures: 10 rows make 4 strips, the last
        // with one row.
        const int stripRows = p.compression == COMPRESSION_JPEG ? 16 : 3;
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(stripRows));
        // One plane is finished before the next starts, and its rows go top to bottom, since
        // compressed scanlines have to be written in order.
        for (int plane = 0; plane < planes; ++plane) {
            for (int y = 0; y < p.height; ++y) {
                auto row = Packed(p, 0, y, p.width, 1, p.separatePlanes ? plane : -1);
                Require(TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y),
                                          static_cast<std::uint16_t>(plane)) == 1,
                        "scanline");
            }
        }
    }
    if (!p.dateTimeOriginal.empty()) {
        // The page first, then its EXIF directory, then the page again with where that went.
        Require(TIFFWriteDirectory(tiff) == 1, "directory");
        // The page just written is the last, so its index is the count less one. It is taken
        // before the EXIF directory replaces the page as the current one.
        const tdir_t page = static_cast<tdir_t>(TIFFNumberOfDirectories(tiff) - 1);
        Require(TIFFCreateEXIFDirectory(tiff) == 0, "EXIF directory");
        TIFFSetField(tiff, EXIFTAG_DATETIMEORIGINAL, p.dateTimeOriginal.c_str());
        std::uint64_t exifAt = 0;
        Require(TIFFWriteCustomDirectory(tiff, &exifAt) == 1, "EXIF directory written");
        // Loads the page back into the handle; otherwise the offset would be set on the EXIF
        // directory.
        Require(TIFFSetDirectory(tiff, page) == 1, "page again");
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifAt);
        Require(TIFFRewriteDirectory(tiff) == 1, "page rewritten");
        // The page is already in the file, and the write below would be for a page without a date.
        return;
    }
    Require(TIFFWriteDirectory(tiff) == 1, "directory");
}

} // namespace

std::vector<std::uint8_t> MakeTiff(const std::vector<TiffPicture>& pages) {
    MemoryFile file;
    TIFF* tiff = TIFFClientOpen("test", "w", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                MapProc, UnmapProc);
    Require(tiff != nullptr, "open");
    for (const TiffPicture& page : pages) {
        WritePage(tiff, page);
    }
    // Closing writes out what libtiff still holds, so the bytes are taken only afterwards.
    TIFFClose(tiff);
    return file.bytes;
}

std::vector<std::uint8_t> TiffPhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>& exif,
                                    const std::vector<std::uint8_t>& iccProfile) {
    TiffPicture p{.width = bitmap.Width(), .height = bitmap.Height(), .compression = 5};
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            p.samples.insert(p.samples.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        }
    }
    // Only orientation, make and original date are carried over, as TIFF tags of the page; the
    // rest of the block is left behind. An absent tag leaves its field at the default, and
    // WritePage then skips an empty make or date.
    if (!exif.empty()) {
        ExifData* data = exif_data_new_from_data(exif.data(), static_cast<unsigned int>(exif.size()));
        const ExifByteOrder order = exif_data_get_byte_order(data);
        if (ExifEntry* e = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION)) {
            // The entry's bytes are in the block's own byte order, so the value has to be read
            // with it.
            p.orientation = exif_get_short(e->data, order);
        }
        if (ExifEntry* e = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_MAKE)) {
            // Stops at the terminator or at the entry's size, so text stored without a terminator
            // is not read past its end.
            p.make.assign(reinterpret_cast<const char*>(e->data),
                          strnlen(reinterpret_cast<const char*>(e->data), e->size));
        }
        if (ExifEntry* e = exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL)) {
            p.dateTimeOriginal.assign(reinterpret_cast<const char*>(e->data),
                                      strnlen(reinterpret_cast<const char*>(e->data), e->size));
        }
        // Frees the entries too, which is why their values were copied into the picture first.
        exif_data_unref(data);
    }
    p.iccProfile = iccProfile;
    return MakeTiff({p});
}

} // namespace varnelio::test
