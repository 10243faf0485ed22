#include "pipeline/BmpRle.h"

#include <algorithm>

namespace varnelio {

namespace {

// The pen of the decoder: a position in stream order (row 0 is the first row stored) that only
// ever writes inside the bitmap.
class RlePen {
public:
    RlePen(const std::vector<TRGBQuad>& palette, bool topDown, TBitmap& out)
        : palette_(palette), topDown_(topDown), out_(out), width_(out.Width()), height_(out.Height()) {}

    bool Finished() const { return y_ >= height_; }

    void Put(unsigned index) {
        if (x_ < width_ && y_ < height_ && index < palette_.size()) {
            const TRGBQuad& c = palette_[index];
            const int row = static_cast<int>(topDown_ ? y_ : height_ - 1 - y_);
            std::uint8_t* p = out_.ScanLine(row) + 3 * x_;
            p[0] = c.rgbBlue;
            p[1] = c.rgbGreen;
            p[2] = c.rgbRed;
        }
        // Kept at the row's end so that a long stream of clipped runs cannot grow it without bound.
        x_ = std::min(x_ + 1, width_);
    }

    void EndOfLine() {
        x_ = 0;
        ++y_;
    }

    void Move(unsigned dx, unsigned dy) {
        x_ = std::min(x_ + dx, width_);
        y_ += dy;
    }

private:
    const std::vector<TRGBQuad>& palette_;
    bool topDown_;
    TBitmap& out_;
    std::int64_t width_;
    std::int64_t height_;
    std::int64_t x_ = 0;
    std::int64_t y_ = 0;
};

// The i-th index of a run whose bytes hold one index (RLE8) or two, high nibble first (RLE4).
unsigned IndexOf(TRleKind kind, unsigned byte, unsigned i) {
    if (kind == TRleKind::Rle8) {
        return byte;
    }
    return (i % 2 == 0) ? (byte >> 4) : (byte & 0x0Fu);
}

} // namespace

void DecodeBmpRle(std::span<const std::uint8_t> data, TRleKind kind, const std::vector<TRGBQuad>& palette,
                  bool topDown, TBitmap& out) {
    RlePen pen(palette, topDown, out);
    std::size_t at = 0;
    while (at + 2 <= data.size() && !pen.Finished()) {
        const unsigned count = data[at];
        const unsigned value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i) {
                pen.Put(IndexOf(kind, value, i));
            }
            continue;
        }
        if (value == 0) {
            pen.EndOfLine();
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (at + 2 > data.size()) {
                return;
            }
            pen.Move(data[at], data[at + 1]);
            at += 2;
        } else {
            // An absolute run: `value` indices, its bytes padded to a 16-bit boundary.
            const std::size_t bytes = kind == TRleKind::Rle8 ? value : (value + 1) / 2;
            for (unsigned i = 0; i < value; ++i) {
                const std::size_t byteAt = at + (kind == TRleKind::Rle8 ? i : i / 2);
                if (byteAt >= data.size()) {
                    return;
                }
                pen.Put(IndexOf(kind, data[byteAt], i));
            }
            at += bytes + (bytes % 2);
        }
    }
}

} // namespace varnelio
