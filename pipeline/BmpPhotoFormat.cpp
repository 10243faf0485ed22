#include "pipeline/BmpReader.h"
#include "pipeline/PhotoFormat.h"
#include "platform/core/FileStreams.h"

namespace varnelio {

namespace {

constexpr std::string_view kExtensions[] = {".bmp"};

// "BM", then, past the file header, the size of one of the info headers the format has had (12
// for the oldest, 16 to 64 for OS/2's, 40 to 124 for Windows').
bool HasBmpSignature(std::span<const std::uint8_t> head) {
    if (head.size() < 18 || head[0] != 'B' || head[1] != 'M') {
        return false;
    }
    const std::uint32_t infoSize =
        head[14] | head[15] << 8 | head[16] << 16 | static_cast<std::uint32_t>(head[17]) << 24;
    return infoSize >= 12 && infoSize <= 124;
}

// The dimensions are dropped; the call is made for the exceptions it throws on bad headers.
void CheckBmpHead(std::span<const std::uint8_t> head, std::int64_t fileSize) {
    ReadBmpDimensions(head, fileSize);
}

// The file's bytes and the bitmap of the file's own depth they make.
PhotoFrame ReadBmpFrame(std::FILE* file) {
    const FileHead head = ReadStreamHead(file, kBmpHeadBytes);
    const BmpDimensions bmp = ReadBmpDimensions(head.bytes, head.size);
    // A 100 by 50 file at 24 bits counts its own size plus 50 rows of 300 bytes, 15000.
    return {bmp.width, bmp.height, head.size + BitmapBytes(bmp.width, bmp.height, bmp.bitsPerPixel)};
}

// The bitmap is read whole, then handed out a row at a time in 24 bits.
class BmpPhotoReader final : public PhotoReader {
public:
    BmpPhotoReader(std::FILE* file, const PhotoReadOptions& options) {
        const PhotoFrame frame = ReadBmpFrame(file);
        // Runs before the whole file is read, so a check that throws spares both the file's buffer
        // and the bitmap.
        if (options.check) {
            options.check(frame);
        }
        bitmap_ = ReadBmp(ReadWholeStream(file));
    }

    TSize StoredSize() const override { return {bitmap_.Width(), bitmap_.Height()}; }
    TSize RowSize() const override { return StoredSize(); }
    void ReadRows(std::uint8_t* const* rows, int count) override {
        for (int i = 0; i < count; ++i) {
            // next_ carries on between calls: two calls for 16 rows give rows 0 to 15, then 16 to
            // 31.
            bitmap_.ConvertRowTo24(next_++, rows[i]);
        }
    }
    void Finish() override {}
    const PhotoMetadata& Metadata() const override { return metadata_; }

private:
    TBitmap bitmap_;
    int next_ = 0;
    PhotoMetadata metadata_;
};

} // namespace

const PhotoFormat& BmpPhotoFormat() {
    static const PhotoFormat format{
        .name = "BMP",
        .extensions = kExtensions,
        .hasSignature = HasBmpSignature,
        .checkHead = CheckBmpHead,
        .readFrame = ReadBmpFrame,
        .open = [](std::FILE* file, const PhotoReadOptions& options) -> std::unique_ptr<PhotoReader> {
            return std::make_unique<BmpPhotoReader>(file, options);
        },
    };
    return format;
}

} // namespace varnelio
