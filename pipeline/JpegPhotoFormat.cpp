/*
 * Fits JpegRowReader to the general photo interface. The format's open function translates the
 * general options and builds a JpegPhotoReader, whose constructor has already read the header and
 * started decompression when it returns; rows are then pulled in order, and Finish comes last.
 */
#include "Exceptions.h"
#include "JpegErrorManager.h"
#include "JpegRowReader.h"
#include "PhotoFormat.h"
#include "ReducedScale.h"

namespace varnelio {

namespace {

constexpr std::string_view kExtensions[] = {".jpg", ".jpeg"};

// What the decoder says of an empty file and of one without the start-of-image marker, said before
// it is started.
void CheckJpegHead(std::span<const std::uint8_t> head, std::int64_t fileSize) {
    if (fileSize == 0) {
        throw EJPEG(JERR_INPUT_EMPTY);
    }
    // A head shorter than two bytes passes, leaving the decoder to judge it.
    if (head.size() >= 2 && (head[0] != 0xFF || head[1] != 0xD8)) {
        throw EJPEG(JERR_NO_SOI);
    }
}

JpegReadOptions JpegOptions(const PhotoReadOptions& options) {
    JpegReadOptions jpeg;
    jpeg.keepMetadata = options.keepMetadata;
    jpeg.check = options.check;
    // With 0 or less the function stays empty, which JpegRowReader takes as full size. The long
    // side is captured by value because the returned options outlive the reference given here.
    if (options.reducedForLongSide > 0) {
        jpeg.scaleEighths = [longSide = options.reducedForLongSide](int width, int height) {
            return ReducedScaleEighths(width, height, longSide);
        };
    }
    return jpeg;
}

class JpegPhotoReader final : public PhotoReader {
public:
    // Any refusal, from the caller's check or from the library, leaves this constructor as an
    // exception. The metadata is complete by then, as the reader gathers it before decompressing.
    JpegPhotoReader(std::FILE* file, const PhotoReadOptions& options) : reader_(file, JpegOptions(options)) {
        metadata_.exif = reader_.Exif();
        metadata_.iccProfile = reader_.IccProfile();
    }

    TSize StoredSize() const override { return {reader_.ImageWidth(), reader_.ImageHeight()}; }
    TSize RowSize() const override { return {reader_.Width(), reader_.Height()}; }
    void ReadRows(std::uint8_t* const* rows, int count) override { reader_.ReadBgrRows(rows, count); }
    void Finish() override { reader_.Finish(); }
    const PhotoMetadata& Metadata() const override { return metadata_; }

private:
    JpegRowReader reader_;
    PhotoMetadata metadata_;
};

} // namespace

const PhotoFormat& JpegPhotoFormat() {
    static const PhotoFormat format{
        .name = "JPEG",
        .extensions = kExtensions,
        .checkHead = CheckJpegHead,
        .readFrame = ReadJpegFrame,
        .open = [](std::FILE* file, const PhotoReadOptions& options) -> std::unique_ptr<PhotoReader> {
            return std::make_unique<JpegPhotoReader>(file, options);
        },
        .carriesExif = true,
        .carriesIccProfile = true,
    };
    return format;
}

} // namespace varnelio
