/*
 * Keeps pixels in one heap block and converts them row by row to blue, green, red bytes. Allocate
 * sets size, format, stride and a zeroed block together, for copies, SetSize and SetPixelFormat
 * alike; ReshapeKeepingBytes instead resizes the block with its contents. ConvertRowTo24 is the
 * one decoder of stored pixels: SetPixelFormat runs it into a second bitmap and takes over that
 * buffer, while Draw runs it towards a canvas. It reads the palette and masks as they stand, so
 * both must be set before converting.
 */
#include "platform/core/TBitmap.h"

#include "platform/core/Exceptions.h"
#include "platform/core/PixelLimits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace varnelio {

int BitsPerPixel(TPixelFormat format) {
    switch (format) {
    case TPixelFormat::pf1bit:
        return 1;
    case TPixelFormat::pf4bit:
        return 4;
    case TPixelFormat::pf8bit:
        return 8;
    case TPixelFormat::pf16bit:
        return 16;
    case TPixelFormat::pf24bit:
        return 24;
    case TPixelFormat::pf32bit:
        return 32;
    }
    // Reached only by a value outside the enumerators.
    return 24;
}

// Masks are in the order red, green, blue; the 16-bit ones give each channel five bits. Other
// formats get the empty value, which Allocate reads as "no masks chosen yet".
TChannelMasks DefaultMasks(TPixelFormat format) {
    if (format == TPixelFormat::pf16bit) {
        return {0x7C00, 0x03E0, 0x001F};
    }
    if (format == TPixelFormat::pf32bit) {
        return {0x00FF0000, 0x0000FF00, 0x000000FF};
    }
    return {};
}

// The block comes from calloc or realloc, so it must go back through free, not delete.
void TBitmap::FreeDeleter::operator()(std::uint8_t* p) const noexcept {
    std::free(p);
}

// Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) /
// 32 = 4 words, 16 bytes. The product is taken in 64 bits so that a large width cannot overflow an
// int.
std::ptrdiff_t TBitmap::StrideFor(int width, TPixelFormat format) {
    const std::int64_t bits = static_cast<std::int64_t>(width) * BitsPerPixel(format);
    return static_cast<std::ptrdiff_t>((bits + 31) / 32 * 4);
}

// Masks are copied before Allocate runs, which then leaves them alone unless they are empty. Width
// and format give the same stride on both sides, so the block can be copied whole.
TBitmap::TBitmap(const TBitmap& other) : TGraphic(other), palette_(other.palette_), masks_(other.masks_) {
    Allocate(other.width_, other.height_, other.format_);
    if (data_) {
        std::memcpy(data_.get(), other.data_.get(), static_cast<std::size_t>(stride_) * height_);
    }
}

// The copy is completed before anything here changes: if its allocation throws, this bitmap keeps
// its pixels.
TBitmap& TBitmap::operator=(const TBitmap& other) {
    if (this != &other) {
        TBitmap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Members change only once the new block exists, so a throw leaves the bitmap as it was. An empty
// size holds a null block. Masks already set survive, which lets a caller choose them before the
// size.
void TBitmap::Allocate(int width, int height, TPixelFormat format) {
    if (width < 0 || height < 0 || !PictureSizeAllowed(width, height)) {
        throw EImageTooLarge(width, height);
    }
    const std::ptrdiff_t stride = StrideFor(width, format);
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    std::unique_ptr<std::uint8_t, FreeDeleter> data;
    if (bytes > 0) {
        // calloc hands large blocks over as fresh zero pages, so the zeroing costs nothing until a
        // row is actually written.
        data.reset(static_cast<std::uint8_t*>(std::calloc(bytes, 1)));
        if (!data) {
            throw std::bad_alloc();
        }
    }
    data_ = std::move(data);
    width_ = width;
    height_ = height;
    format_ = format;
    stride_ = stride;
    if (masks_ == TChannelMasks{}) {
        masks_ = DefaultMasks(format);
    }
}

void TBitmap::SetSize(int width, int height) {
    // The same size keeps the present pixels; only a real change gives zeroed ones.
    if (width == width_ && height == height_) {
        return;
    }
    Allocate(width, height, format_);
}

// Rows are not moved to the new stride: the bytes stay in sequence and the caller rearranges them.
// When the byte count is unchanged, only the dimensions and stride differ afterwards.
void TBitmap::ReshapeKeepingBytes(int width, int height) {
    if (format_ != TPixelFormat::pf24bit || width < 0 || height < 0 || !PictureSizeAllowed(width, height)) {
        throw EImageTooLarge(width, height);
    }
    const std::ptrdiff_t stride = StrideFor(width, format_);
    const std::size_t before = static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_);
    const std::size_t after = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    if (after != before) {
        // Large blocks are remapped rather than copied: growing by a few bytes costs a few bytes.
        auto* moved = static_cast<std::uint8_t*>(std::realloc(data_.get(), after > 0 ? after : 1));
        // After a failed realloc the old block is still valid and still owned by data_. Asking for
        // at least 1 byte keeps a null result from meaning anything but failure.
        if (moved == nullptr) {
            throw std::bad_alloc();
        }
        // realloc has already disposed of the old pointer, so it is released without being freed;
        // a plain reset would free it a second time.
        static_cast<void>(data_.release());
        data_.reset(moved);
        if (after > before) {
            std::memset(moved + before, 0, after - before);
        }
    }
    width_ = width;
    height_ = height;
    stride_ = stride;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_) {
        return;
    }
    if (format != TPixelFormat::pf24bit || width_ == 0 || height_ == 0) {
        // Cleared first, because Allocate fills in the new format's defaults only when the masks
        // are empty.
        masks_ = {};
        Allocate(width_, height_, format);
        return;
    }
    // Conversion goes to a separate buffer, since the rows have another stride. This bitmap is
    // untouched until all rows are done, and the palette and masks are dropped only after their
    // last use.
    TBitmap converted;
    converted.Allocate(width_, height_, TPixelFormat::pf24bit);
    for (int y = 0; y < height_; ++y) {
        ConvertRowTo24(y, converted.ScanLine(y));
    }
    data_ = std::move(converted.data_);
    stride_ = converted.stride_;
    format_ = TPixelFormat::pf24bit;
    palette_.clear();
    masks_ = {};
}

namespace {

TRGBQuad PaletteColour(const std::vector<TRGBQuad>& palette, unsigned index) {
    // An index past the colour table is black rather than a read outside it.
    return index < palette.size() ? palette[index] : TRGBQuad{};
}

void PutPixel(std::uint8_t* out, int x, TRGBQuad c) {
    out[3 * x] = c.rgbBlue;
    out[3 * x + 1] = c.rgbGreen;
    out[3 * x + 2] = c.rgbRed;
}

} // namespace

void TBitmap::ConvertRowTo24(int y, std::uint8_t* out) const {
    const std::uint8_t* row = ScanLine(y);
    switch (format_) {
    case TPixelFormat::pf24bit:
        std::memcpy(out, row, static_cast<std::size_t>(width_) * 3);
        return;
    case TPixelFormat::pf1bit:
        for (int x = 0; x < width_; ++x) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 7 - 2 =
            // 5.
            PutPixel(out, x, PaletteColour(palette_, (row[x >> 3] >> (7 - (x & 7))) & 1u));
        }
        return;
    case TPixelFormat::pf4bit:
        for (int x = 0; x < width_; ++x) {
            const unsigned byte = row[x >> 1];
            // Even x takes the high half of the byte, odd x the low half.
            PutPixel(out, x, PaletteColour(palette_, (x & 1) ? (byte & 0x0Fu) : (byte >> 4)));
        }
        return;
    case TPixelFormat::pf8bit:
        for (int x = 0; x < width_; ++x) {
            PutPixel(out, x, PaletteColour(palette_, row[x]));
        }
        return;
    case TPixelFormat::pf16bit: {
        const ChannelWidening widen(masks_);
        for (int x = 0; x < width_; ++x) {
            // Assembled low byte first, so the result does not depend on the machine's byte order.
            const std::uint32_t pixel = row[2 * x] | (static_cast<std::uint32_t>(row[2 * x + 1]) << 8);
            widen.Apply(pixel, out + 3 * x);
        }
        return;
    }
    case TPixelFormat::pf32bit: {
        // With the default masks the first three bytes are already blue, green, red, so they are
        // copied without widening.
        if (masks_ == DefaultMasks(TPixelFormat::pf32bit)) {
            for (int x = 0; x < width_; ++x) {
                std::memcpy(out + 3 * x, row + 4 * x, 3);
            }
            return;
        }
        const ChannelWidening widen(masks_);
        for (int x = 0; x < width_; ++x) {
            const std::uint8_t* p = row + 4 * x;
            const std::uint32_t pixel = p[0] | (static_cast<std::uint32_t>(p[1]) << 8) |
                                        (static_cast<std::uint32_t>(p[2]) << 16) |
                                        (static_cast<std::uint32_t>(p[3]) << 24);
            widen.Apply(pixel, out + 3 * x);
        }
        return;
    }
    }
}

void TBitmap::Draw(TBitmap& canvas) {
    const int w = std::min(width_, canvas.Width());
    const int h = std::min(height_, canvas.Height());
    if (w <= 0 || h <= 0) {
        return;
    }
    if (w == width_) {
        for (int y = 0; y < h; ++y) {
            ConvertRowTo24(y, canvas.ScanLine(y));
        }
        return;
    }
    // The picture is wider than the canvas, and ConvertRowTo24 writes full rows, which would run
    // past the canvas row. Each row is therefore converted aside and only its first w pixels
    // copied.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width_) * 3);
    for (int y = 0; y < h; ++y) {
        ConvertRowTo24(y, row.data());
        std::memcpy(canvas.ScanLine(y), row.data(), static_cast<std::size_t>(w) * 3);
    }
}

} // namespace varnelio
