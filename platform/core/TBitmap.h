#pragma once
// An in-memory bitmap of one of the classic pixel formats. Rows are stored top first, a fixed
// distance apart (each row padded to 4 bytes), so ScanLine(y) == ScanLine(0) + y * RowDistance().
//
//   TBitmap b;
//   b.SetPixelFormat(TPixelFormat::pf24bit);
//   b.SetSize(640, 480);                 // pixels start at 0
//   uint8_t* row = b.ScanLine(10);       // blue, green, red per pixel
//
// Palette formats (pf1bit, pf4bit, pf8bit) keep their colour table; pf16bit and pf32bit keep the
// channel masks of their pixels. Setting the format to pf24bit converts the pixels in place.

#include "platform/core/ChannelWidening.h"
#include "platform/core/TGraphic.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace varnelio {

enum class TPixelFormat { pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit };

int BitsPerPixel(TPixelFormat format);

struct TRGBQuad {
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
    bool operator==(const TRGBQuad&) const = default;
};

TChannelMasks DefaultMasks(TPixelFormat format);

class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    TBitmap(TBitmap&&) noexcept = default;
    TBitmap& operator=(TBitmap&&) noexcept = default;
    ~TBitmap() override = default;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Each resize gives zeroed pixels; EImageTooLarge beyond the pixel limit.
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return format_; }
    // pf24bit converts the pixels (palette lookups, widened channels); any other change of format
    // keeps the size and starts again from zeroed pixels.
    void SetPixelFormat(TPixelFormat format);

    // Another size over the same bytes as they lie in memory, the buffer grown or shrunk to
    // stride x height: for code that moves the pixels itself, such as a turn in place. Only for
    // pf24bit; bytes past the former buffer are zero.
    void ReshapeKeepingBytes(int width, int height);

    std::uint8_t* ScanLine(int y) { return data_.get() + static_cast<std::ptrdiff_t>(y) * stride_; }
    const std::uint8_t* ScanLine(int y) const {
        return data_.get() + static_cast<std::ptrdiff_t>(y) * stride_;
    }
    std::ptrdiff_t RowDistance() const { return stride_; }

    std::vector<TRGBQuad>& Palette() { return palette_; }
    const std::vector<TRGBQuad>& Palette() const { return palette_; }
    TChannelMasks Masks() const { return masks_; }
    void SetMasks(TChannelMasks masks) { masks_ = masks; }

    void Draw(TBitmap& canvas) override;

    // One row of this bitmap converted to blue, green, red bytes.
    void ConvertRowTo24(int y, std::uint8_t* out) const;

private:
    struct FreeDeleter {
        void operator()(std::uint8_t* p) const noexcept;
    };
    static std::ptrdiff_t StrideFor(int width, TPixelFormat format);
    void Allocate(int width, int height, TPixelFormat format);

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = TPixelFormat::pf24bit;
    std::ptrdiff_t stride_ = StrideFor(0, TPixelFormat::pf24bit);
    std::unique_ptr<std::uint8_t, FreeDeleter> data_;
    std::vector<TRGBQuad> palette_;
    TChannelMasks masks_;
};

} // namespace varnelio
