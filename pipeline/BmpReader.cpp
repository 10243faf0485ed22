#include "pipeline/BmpReader.h"

#include "pipeline/BmpRle.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PixelLimits.h"

#include <algorithm>
#include <cstring>

namespace varnelio {

namespace {

constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
// The shortest header that still holds the width, height, planes and bit count as 32/16-bit fields.
constexpr std::uint32_t kShortestInfoHeader = 16;
// From this size on the three channel masks are part of the header itself.
constexpr std::uint32_t kHeaderWithMasks = 52;
constexpr std::int64_t kMaxPaletteEntries = 256;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

std::uint16_t U16(std::span<const std::uint8_t> b, std::int64_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::int64_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

struct BmpInfo {
    std::uint32_t headerSize = 0;
    bool core = false;
    std::int64_t width = 0;
    std::int64_t height = 0; // as stored: negative for rows stored top first
    std::uint32_t planes = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
};

BmpInfo ReadInfoHeader(std::span<const std::uint8_t> bytes, std::uint32_t headerSize) {
    const std::int64_t at = kFileHeaderSize;
    BmpInfo info;
    info.headerSize = headerSize;
    if (headerSize == kCoreHeaderSize) {
        info.core = true;
        info.width = U16(bytes, at + 4);
        info.height = U16(bytes, at + 6);
        info.planes = U16(bytes, at + 8);
        info.bitCount = U16(bytes, at + 10);
        return info;
    }
    // Shorter headers (the 16- to 39-byte variants) simply end early: what they leave out is 0.
    const auto field = [&](std::uint32_t offset) -> std::uint32_t {
        return offset + 4 <= headerSize ? U32(bytes, at + offset) : 0;
    };
    info.width = static_cast<std::int32_t>(field(4));
    info.height = static_cast<std::int32_t>(field(8));
    info.planes = U16(bytes, at + 12);
    info.bitCount = U16(bytes, at + 14);
    info.compression = field(16);
    info.colorsUsed = field(32);
    return info;
}

TPixelFormat FormatFor(std::uint32_t bitCount) {
    switch (bitCount) {
    case 1:
        return TPixelFormat::pf1bit;
    case 4:
        return TPixelFormat::pf4bit;
    case 8:
        return TPixelFormat::pf8bit;
    case 16:
        return TPixelFormat::pf16bit;
    case 24:
        return TPixelFormat::pf24bit;
    case 32:
        return TPixelFormat::pf32bit;
    default:
        throw EInvalidGraphic::InvalidBitmap();
    }
}

void CheckCreatable(const BmpInfo& info) {
    FormatFor(info.bitCount);
    const bool fits = (info.compression == kRgb) || (info.compression == kRle8 && info.bitCount == 8) ||
                      (info.compression == kRle4 && info.bitCount == 4) ||
                      (info.compression == kBitFields && (info.bitCount == 16 || info.bitCount == 32));
    if (!fits) {
        throw EInvalidGraphic::InvalidBitmap();
    }
    // Checked before anything is allocated: a hostile header cannot make us reserve its claim.
    const std::int64_t height = info.height < 0 ? -info.height : info.height;
    if (info.width <= 0 || height == 0 || !PictureSizeAllowed(info.width, height)) {
        throw EInvalidGraphic::InvalidBitmap();
    }
}

// What lies between the info header and the pixels, and where the pixels begin.
struct BmpLayout {
    TChannelMasks masks;
    std::vector<TRGBQuad> palette;
    std::int64_t dataStart = 0;
};

BmpLayout ReadLayout(std::span<const std::uint8_t> bytes, const BmpInfo& info) {
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    const std::int64_t headerEnd = kFileHeaderSize + info.headerSize;
    BmpLayout layout;
    std::int64_t tableStart = headerEnd;
    if (info.compression == kBitFields) {
        std::int64_t masksAt = kFileHeaderSize + 40;
        if (info.headerSize < kHeaderWithMasks) {
            masksAt = headerEnd;
            tableStart = headerEnd + 12;
            if (tableStart > size) {
                throw EReadError();
            }
        }
        layout.masks = {U32(bytes, masksAt), U32(bytes, masksAt + 4), U32(bytes, masksAt + 8)};
    }

    const std::int64_t entrySize = info.core ? 3 : 4;
    std::int64_t declared = info.colorsUsed;
    if (declared == 0 && info.bitCount <= 8) {
        declared = std::int64_t{1} << info.bitCount;
    }
    std::int64_t entries = std::min(declared, kMaxPaletteEntries);

    // The file header's offset wins whenever it is plausible: writers often leave a gap before the
    // pixels, or a colour table shorter than its nominal size. An offset inside the headers or
    // past the end of the file is ignored and the pixels are taken right after the table.
    const std::int64_t offBits = U32(bytes, 10);
    if (offBits >= tableStart && offBits <= size) {
        layout.dataStart = offBits;
        entries = std::min(entries, (offBits - tableStart) / entrySize);
    } else {
        layout.dataStart = tableStart + declared * entrySize;
    }

    if (tableStart + entries * entrySize > size) {
        throw EReadError();
    }
    if (info.bitCount <= 8) {
        layout.palette.resize(static_cast<std::size_t>(entries));
        for (std::int64_t i = 0; i < entries; ++i) {
            const std::int64_t at = tableStart + i * entrySize;
            layout.palette[i] = TRGBQuad{bytes[at], bytes[at + 1], bytes[at + 2], 0};
        }
    }
    return layout;
}

void CopyRows(std::span<const std::uint8_t> bytes, std::int64_t dataStart, bool topDown, TBitmap& out) {
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    const std::int64_t rowBytes = out.RowDistance();
    for (std::int64_t i = 0; i < out.Height(); ++i) {
        const std::int64_t from = dataStart + i * rowBytes;
        if (from >= size) {
            return; // the rest stays 0, as the bitmap was created
        }
        const std::int64_t row = topDown ? i : out.Height() - 1 - i;
        std::memcpy(out.ScanLine(static_cast<int>(row)), bytes.data() + from,
                    static_cast<std::size_t>(std::min(rowBytes, size - from)));
    }
}

// The checks of the headers, on the file's first bytes (at least kBmpHeadBytes of them, or the
// whole file) and its size.
BmpInfo ReadCheckedInfo(std::span<const std::uint8_t> head, std::int64_t size) {
    if (size < kFileHeaderSize) {
        throw EReadError();
    }
    if (head[0] != 'B' || head[1] != 'M') {
        throw EInvalidGraphic::InvalidBitmap();
    }
    if (size < kFileHeaderSize + 4) {
        throw EReadError();
    }
    const std::uint32_t headerSize = U32(head, kFileHeaderSize);
    if (headerSize != kCoreHeaderSize && headerSize < kShortestInfoHeader) {
        throw EInvalidGraphic::InvalidBitmap();
    }
    if (kFileHeaderSize + headerSize > size) {
        throw EReadError();
    }
    const BmpInfo info = ReadInfoHeader(head, headerSize);
    if (info.planes != 1) {
        throw EInvalidGraphic::InvalidBitmap();
    }
    CheckCreatable(info);
    return info;
}

} // namespace

BmpDimensions ReadBmpDimensions(std::span<const std::uint8_t> head, std::int64_t fileSize) {
    if (fileSize == 0) {
        return {};
    }
    const BmpInfo info = ReadCheckedInfo(head, fileSize);
    const bool rle = info.compression == kRle8 || info.compression == kRle4;
    return {static_cast<int>(info.width), static_cast<int>(info.height < 0 ? -info.height : info.height),
            rle ? 24 : static_cast<int>(info.bitCount)};
}

TBitmap ReadBmp(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return TBitmap();
    }
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    const BmpInfo info = ReadCheckedInfo(bytes, size);
    const BmpLayout layout = ReadLayout(bytes, info);

    const bool topDown = info.height < 0;
    const int width = static_cast<int>(info.width);
    const int height = static_cast<int>(topDown ? -info.height : info.height);
    const std::span<const std::uint8_t> data =
        bytes.subspan(static_cast<std::size_t>(std::min(layout.dataStart, size)));

    TBitmap bitmap;
    if (info.compression == kRle8 || info.compression == kRle4) {
        bitmap.SetPixelFormat(TPixelFormat::pf24bit);
        bitmap.SetSize(width, height);
        DecodeBmpRle(data, info.compression == kRle8 ? TRleKind::Rle8 : TRleKind::Rle4, layout.palette,
                     topDown, bitmap);
        return bitmap;
    }

    const TPixelFormat format = FormatFor(info.bitCount);
    bitmap.SetPixelFormat(format);
    bitmap.SetSize(width, height);
    // Bit fields that name no channel at all are taken as the depth's usual layout.
    if (info.compression == kBitFields && layout.masks != TChannelMasks{}) {
        bitmap.SetMasks(layout.masks);
    } else {
        bitmap.SetMasks(DefaultMasks(format));
    }
    bitmap.Palette() = layout.palette;
    CopyRows(bytes, layout.dataStart, topDown, bitmap);
    return bitmap;
}

} // namespace varnelio
