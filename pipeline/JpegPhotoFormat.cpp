#include "pipeline/FileByteSource.h"
#include "pipeline/GainMap.h"
#include "pipeline/JpegErrorManager.h"
#include "pipeline/JpegRowReader.h"
#include "pipeline/PhotoFormat.h"
#include "pipeline/ReducedScale.h"
#include "platform/core/Exceptions.h"

namespace varnelio {

namespace {

constexpr std::string_view kExtensions[] = {".jpg", ".jpeg"};

// The start-of-image marker: the decoder skips what may stand between it and the next marker.
bool HasJpegSignature(std::span<const std::uint8_t> head) {
    return head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8;
}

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

// The frame the reader checks is kept, for the gain map's check on top of it.
JpegReadOptions JpegOptions(const PhotoReadOptions& options, PhotoFrame* checked) {
    JpegReadOptions jpeg;
    jpeg.keepMetadata = options.keepMetadata;
    jpeg.check = [check = options.check, checked](const PhotoFrame& frame) {
        *checked = frame;
        if (check) {
            check(frame);
        }
    };
    if (options.reducedForLongSide > 0) {
        jpeg.scaleEighths = [longSide = options.reducedForLongSide](int width, int height) {
            return ReducedScaleEighths(width, height, longSide);
        };
    }
    return jpeg;
}

// An Ultra HDR photo's gain map, looked for before the picture is read; the file is left where it
// was.
UltraHdrReading FindGainMap(std::FILE* file) {
    const std::int64_t start = ::ftello(file);
    if (start < 0) {
        return {};
    }
    UltraHdrReading found = ReadUltraHdr(FileByteSource(file, start));
    if (::fseeko(file, start, SEEK_SET) != 0) {
        throw EReadError();
    }
    std::clearerr(file);
    return found;
}

class JpegPhotoReader final : public PhotoReader {
public:
    JpegPhotoReader(std::FILE* file, const PhotoReadOptions& options)
        : found_(options.keepGainMap ? FindGainMap(file) : UltraHdrReading{}),
          reader_(file, JpegOptions(options, &frame_)) {
        metadata_.exif = reader_.Exif();
        metadata_.iccProfile = reader_.IccProfile();
        KeepGainMap(options);
    }

    TSize StoredSize() const override { return {reader_.ImageWidth(), reader_.ImageHeight()}; }
    TSize RowSize() const override { return {reader_.Width(), reader_.Height()}; }
    void ReadRows(std::uint8_t* const* rows, int count) override { reader_.ReadBgrRows(rows, count); }
    void Finish() override { reader_.Finish(); }
    const PhotoMetadata& Metadata() const override { return metadata_; }

private:
    // The map is decoded whole: it counts on top of what the picture's reading was checked for, the
    // decoded map and the copy each version's resampling takes of it.
    void KeepGainMap(const PhotoReadOptions& options) {
        if (found_.outcome == UltraHdrOutcome::Unusable) {
            metadata_.gainMapLost = found_.problem;
        }
        if (found_.outcome != UltraHdrOutcome::GainMap) {
            return;
        }
        try {
            const JpegHeader header = ReadJpegHeader(found_.gainMap.jpeg);
            if (header.width > reader_.ImageWidth() || header.height > reader_.ImageHeight()) {
                metadata_.gainMapLost = "carte de gain plus grande que l'image";
                return;
            }
            PhotoFrame withMap = frame_;
            withMap.decoderBytes += static_cast<std::int64_t>(found_.gainMap.jpeg.size()) +
                                    2 * BitmapBytes(header.width, header.height);
            if (options.check) {
                options.check(withMap);
            }
            metadata_.gainMap = std::make_shared<GainMapPicture>(DecodeGainMap(found_.gainMap));
        } catch (const EConversionTooLarge&) {
            metadata_.gainMapLost = "carte de gain trop grande pour la mémoire";
        } catch (const Exception& e) {
            metadata_.gainMapLost = "carte de gain illisible (" + e.Message() + ")";
        }
        found_ = {};
    }

    UltraHdrReading found_;
    PhotoFrame frame_;
    JpegRowReader reader_;
    PhotoMetadata metadata_;
};

} // namespace

const PhotoFormat& JpegPhotoFormat() {
    static const PhotoFormat format{
        .name = "JPEG",
        .extensions = kExtensions,
        .hasSignature = HasJpegSignature,
        .checkHead = CheckJpegHead,
        .readFrame = ReadJpegFrame,
        .open = [](std::FILE* file, const PhotoReadOptions& options) -> std::unique_ptr<PhotoReader> {
            return std::make_unique<JpegPhotoReader>(file, options);
        },
        .carriesExif = true,
        .carriesIccProfile = true,
        // Without starting the decoder, which reads a progressive file's every scan first.
        .readHeaders = [](std::FILE* file) -> PhotoHeaders {
            JpegHeader header = ReadJpegHeader(file, true);
            PhotoHeaders headers{{header.width, header.height}, {}};
            headers.metadata.exif = std::move(header.exif);
            headers.metadata.iccProfile = std::move(header.iccProfile);
            return headers;
        },
    };
    return format;
}

} // namespace varnelio
