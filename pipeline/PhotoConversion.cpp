#include "PhotoConversion.h"

#include "FileOpening.h"
#include "FileStreams.h"
#include "RowResampler.h"

namespace varnelio {

namespace {

// A file that is not of its format is refused on its first bytes, before a reader starts on it.
void CheckHead(std::FILE* file, const PhotoFormat& format) {
    const FileHead head = ReadStreamHead(file, kPhotoHeadBytes);
    format.checkHead(head.bytes, head.size);
}

PhotoReadOptions ReadOptionsFor(const ConversionSettings& settings) {
    PhotoReadOptions read;
    read.reducedForLongSide = settings.fast ? settings.longSide : 0;
    read.keepMetadata = settings.finishing != nullptr && settings.finishing->NeedsMetadata();
    read.check = [&settings](const PhotoFrame& frame) {
        RequireConversionMemory(ConversionBytes(frame, settings));
    };
    return read;
}

// The rows resampled as they leave the reader; the proportions are those of the stored size at any
// reading scale.
TBitmap Resample(PhotoReader& reader, TSize destination, const ConversionSettings& settings) {
    const TSize rows = reader.RowSize();
    TBitmap picture =
        ResampleRows({rows.Width, rows.Height}, {destination.Width, destination.Height}, *settings.kernel,
                     settings.threads,
                     [&reader](std::uint8_t* const* batch, int count) { reader.ReadRows(batch, count); });
    reader.Finish();
    return picture;
}

FinishedVersion EncodeAsItIs(const TBitmap& picture, const EncodeRequest& request) {
    FinishedVersion version;
    version.bytes = request.format->encode(picture, request.quality, request.options);
    version.size = {picture.Width(), picture.Height()};
    version.quality = request.quality;
    return version;
}

} // namespace

ConvertedPhoto ConvertPhoto(std::FILE* file, const PhotoFormat& format, const ConversionSettings& settings) {
    CheckHead(file, format);
    const std::unique_ptr<PhotoReader> reader = format.open(file, ReadOptionsFor(settings));
    ConvertedPhoto photo;
    photo.before = reader->StoredSize();
    if (photo.before.Width == 0 || photo.before.Height == 0) {
        throw Exception("la photo est vide (0 x 0 pixels)");
    }
    TBitmap picture =
        Resample(*reader, OutputSize(photo.before.Width, photo.before.Height, settings.longSide), settings);
    const EncodeRequest request{settings.output, settings.quality, settings.encoding};
    photo.version = settings.finishing != nullptr
                        ? settings.finishing->Finish(std::move(picture), reader->Metadata(), request)
                        : EncodeAsItIs(picture, request);
    // A file cut short meanwhile is described as it was read.
    photo.photoBytes = StreamSize(file);
    return photo;
}

ConvertedPhoto ConvertPhotoFile(const std::string& path, const PhotoFormat& format,
                                const ConversionSettings& settings) {
    const FileStream file = OpenRegularFileStream(path);
    return ConvertPhoto(file.get(), format, settings);
}

std::int64_t ConversionBytes(const PhotoFrame& frame, const ConversionSettings& settings) {
    const TSize destination = OutputSize(frame.width, frame.height, settings.longSide);
    const std::int64_t finishing =
        settings.finishing != nullptr ? settings.finishing->ExtraBytes(destination, *settings.output) : 0;
    return StreamedResamplingBytes(frame, destination, settings.kernel->Radius) +
           settings.output->encoderBytes(destination) + finishing;
}

std::int64_t EstimateConversionBytes(const std::string& path, const PhotoFormat& format,
                                     const ConversionSettings& settings) {
    try {
        const FileStream file = OpenRegularFileStream(path);
        CheckHead(file.get(), format);
        return ConversionBytes(format.readFrame(file.get()), settings);
    } catch (const std::exception&) {
        // The conversion says what is wrong.
        return 0;
    }
}

} // namespace varnelio
