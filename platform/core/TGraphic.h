#pragma once
// A picture object as the format table creates it: it knows its size and draws itself, converted
// to 24 bits, onto a bitmap. Decoding may be deferred to the first draw.

namespace varnelio {

class TBitmap;

class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() == 0 || Height() == 0; }
    // Copies the picture's pixels one to one onto the top-left corner of a pf24bit canvas: palette
    // pixels become their colours, 16-bit channels are widened, a 32-bit pixel loses its fourth byte.
    virtual void Draw(TBitmap& canvas) = 0;
};

} // namespace varnelio
