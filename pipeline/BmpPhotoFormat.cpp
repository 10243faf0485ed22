/*
 * Offers BMP files through the PhotoFormat interface: a check of the head, a memory estimate and a
 * reader that hands out 24-bit rows. The reader does all its decoding in its constructor, so
 * ReadRows only converts rows of a bitmap already in memory.
 */
#include "BmpReader.h"
#include "FileStreams.h"
#include "PhotoFormat.h"

namespace varnelio {

namespace {

constexpr std::string_view kExtensions[] = {".bmp"};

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
        .checkHead = CheckBmpHead,
        .readFrame = ReadBmpFrame,
        .open = [](std::FILE* file, const PhotoReadOptions& options) -> std::unique_ptr<PhotoReader> {
            return std::make_unique<BmpPhotoReader>(file, options);
        },
    };
    return format;
}

} // namespace varnelio
