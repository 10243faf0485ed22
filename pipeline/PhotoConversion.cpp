#include "pipeline/PhotoConversion.h"

#include "pipeline/GainMap.h"
#include "pipeline/WebExport.h"
#include "platform/core/FileOpening.h"
#include "platform/core/FileStreams.h"
#include "resample/RowResampler.h"

#include <algorithm>
#include <memory>
#include <span>

namespace varnelio {

namespace {

// A file that is not of its format is refused on its first bytes, before a reader starts on it.
void CheckHead(std::FILE* file, const PhotoFormat& format) {
    const FileHead head = ReadStreamHead(file, kPhotoHeadBytes);
    format.checkHead(head.bytes, head.size);
}

PhotoReadOptions ReadOptionsFor(const ConversionOptions& options, int threads) {
    PhotoReadOptions read;
    // The largest version decides how far the photo may be reduced.
    read.reducedForLongSide =
        options.photo.fast ? *std::max_element(options.longSides.begin(), options.longSides.end()) : 0;
    read.keepMetadata = options.finishing != nullptr && options.finishing->NeedsMetadata(options.photo);
    read.keepGainMap = options.keepGainMap;
    read.threads = threads;
    read.check = [&options, threads](const PhotoFrame& frame) {
        RequireConversionMemory(ConversionBytes(frame, options, threads));
    };
    return read;
}

// What a version kept at the photo's own size is made of: the rows as they are read, to its taker
// where it has one (on the reading thread, the only one that uses its encoder), else into a
// picture of the photo's size.
class RowsAsRead {
public:
    RowsAsRead(TSize size, TakeRows taker) : taker_(std::move(taker)) {
        if (!taker_) {
            picture_.SetPixelFormat(TPixelFormat::pf24bit);
            picture_.SetSize(size.Width, size.Height);
        }
    }

    void Take(std::uint8_t* const* rows, int count) {
        if (taker_) {
            taker_(rows, count);
            return;
        }
        const std::size_t bytes = static_cast<std::size_t>(picture_.Width()) * 3;
        for (int i = 0; i < count; ++i) {
            std::copy_n(rows[i], bytes, picture_.ScanLine(next_ + i));
        }
        next_ += count;
    }

    TBitmap TakePicture() { return std::move(picture_); }

private:
    TakeRows taker_;
    TBitmap picture_;
    int next_ = 0;
};

// The rows resampled to every size as they leave the reader, each size's to its taker where it has
// one; the proportions are those of the stored size at any reading scale. A version kept at the
// photo's own size takes the rows as they are.
std::vector<TBitmap> Resample(PhotoReader& reader, const std::vector<TSize>& sizes,
                              const std::vector<bool>& asStored, const ConversionOptions& options,
                              int threads, std::span<const TakeRows> takers) {
    std::vector<RowsTarget> resampled;
    std::vector<TakeRows> resampledTakers;
    std::vector<std::unique_ptr<RowsAsRead>> kept(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (asStored[i]) {
            kept[i] = std::make_unique<RowsAsRead>(sizes[i], takers[i]);
        } else {
            resampled.push_back({{sizes[i].Width, sizes[i].Height}, {}});
            resampledTakers.push_back(takers[i]);
        }
    }
    const TSize rows = reader.RowSize();
    std::vector<TBitmap> made =
        ResampleRowsToSizes({rows.Width, rows.Height}, resampled, resampledTakers, *options.kernel, threads,
                            [&reader, &kept](std::uint8_t* const* batch, int count) {
                                reader.ReadRows(batch, count);
                                for (const std::unique_ptr<RowsAsRead>& version : kept) {
                                    if (version != nullptr) {
                                        version->Take(batch, count);
                                    }
                                }
                            });
    reader.Finish();
    std::vector<TBitmap> pictures;
    std::size_t next = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        pictures.push_back(asStored[i] ? kept[i]->TakePicture() : std::move(made[next++]));
    }
    return pictures;
}

FinishedVersion EncodeAsItIs(const TBitmap& picture, const EncodeRequest& request) {
    FinishedVersion version;
    EncodeOptions options = request.options;
    EncodedGainMap gainMap;
    if (request.gainMap != nullptr) {
        gainMap = EncodeGainMap(*request.gainMap);
        options.gainMap = &gainMap;
    }
    version.bytes = request.format->encode(picture, request.quality, options);
    version.size = {picture.Width(), picture.Height()};
    version.quality = request.quality;
    return version;
}

EncodeRequest RequestOf(const ConversionOptions& options, int threads) {
    return {options.format, options.EncoderQuality(), options.Encoding(threads)};
}

std::vector<TSize> VersionSizes(TSize stored, const ConversionOptions& options) {
    std::vector<TSize> sizes;
    for (const int longSide : options.longSides) {
        sizes.push_back(VersionSize(stored, longSide, options.shrinkOnly));
    }
    return sizes;
}

ConvertedVersion Finish(TBitmap picture, const PhotoMetadata& metadata, const ConversionOptions& options,
                        int threads, const GainMapPicture* gainMap) {
    EncodeRequest request = RequestOf(options, threads);
    request.gainMap = gainMap;
    ConvertedVersion version;
    try {
        static_cast<FinishedVersion&>(version) =
            options.finishing != nullptr
                ? options.finishing->Finish(options.photo, std::move(picture), metadata, request)
                : EncodeAsItIs(picture, request);
    } catch (...) {
        version.failure = std::current_exception();
    }
    return version;
}

// A version encoded as it is by an encoder that takes the rows as they are made: the picture is
// never held whole. Its failure is its own, as in Finish.
class StreamedVersion {
public:
    StreamedVersion(TSize size, const EncodeRequest& request, const GainMapPicture* gainMap) {
        version_.size = size;
        version_.quality = request.quality;
        try {
            EncodeOptions options = request.options;
            if (gainMap != nullptr) {
                gainMap_ = EncodeGainMap(*gainMap);
                options.gainMap = &gainMap_;
            }
            encoder_ = request.format->encodeRows(size, request.quality, options);
        } catch (...) {
            version_.failure = std::current_exception();
        }
    }

    TakeRows Taker() {
        return [this](const std::uint8_t* const* rows, int count) {
            if (version_.failure) {
                return;
            }
            try {
                encoder_->Write(rows, count);
            } catch (...) {
                version_.failure = std::current_exception();
            }
        };
    }

    ConvertedVersion Finish() {
        if (!version_.failure) {
            try {
                version_.bytes = encoder_->Finish();
            } catch (...) {
                version_.failure = std::current_exception();
            }
        }
        return std::move(version_);
    }

private:
    ConvertedVersion version_;
    EncodedGainMap gainMap_; // the encoder's until it is finished
    std::unique_ptr<RowEncoder> encoder_;
};

// Decided once the headers are read: most photos need neither a turn nor a colour conversion.
bool EncodedAsItIs(const ConversionOptions& options, const PhotoReader& reader) {
    return options.format->encodeRows != nullptr &&
           (options.finishing == nullptr ||
            (reader.MetadataBeforeRows() &&
             options.finishing->EncodesAsItIs(options.photo, reader.Metadata())));
}

// The photo's gain map resampled for each version, where it is carried.
std::vector<GainMapPicture> GainMapsFor(const PhotoMetadata& metadata, TSize stored,
                                        std::span<const TSize> sizes, const ConversionOptions& options,
                                        int threads) {
    std::vector<GainMapPicture> maps;
    if (options.keepGainMap && metadata.gainMap != nullptr && options.format->carriesGainMap) {
        for (const TSize size : sizes) {
            maps.push_back(ResampleGainMap(*metadata.gainMap, stored, size, *options.kernel, threads));
        }
    }
    return maps;
}

// What each version's line says of a gain map the photo has and the version has not.
std::string GainMapNote(const PhotoMetadata& metadata, const ConversionOptions& options) {
    const std::string lost = "carte de gain HDR non conservée : ";
    if (!options.keepGainMap) {
        return "";
    }
    if (!metadata.gainMapLost.empty()) {
        return lost + metadata.gainMapLost;
    }
    if (metadata.gainMap != nullptr && !options.format->carriesGainMap) {
        return lost + "le format " + std::string(options.format->title) + " n'en a pas";
    }
    return "";
}

void AddNote(ConvertedVersion& version, const std::string& note) {
    if (!note.empty()) {
        version.note += (version.note.empty() ? "" : ", ") + note;
    }
}

} // namespace

bool KeptAsStored(TSize stored, int longSide, bool shrinkOnly) {
    return shrinkOnly && longSide >= std::max(stored.Width, stored.Height);
}

TSize VersionSize(TSize stored, int longSide, bool shrinkOnly) {
    return KeptAsStored(stored, longSide, shrinkOnly) ? stored
                                                      : OutputSize(stored.Width, stored.Height, longSide);
}

const FinishedVersion& Succeeded(const ConvertedVersion& version) {
    if (version.failure) {
        std::rethrow_exception(version.failure);
    }
    return version;
}

ConvertedPhoto ConvertPhoto(std::FILE* file, const PhotoFormat& format, const ConversionOptions& options,
                            int threads) {
    CheckHead(file, format);
    const std::unique_ptr<PhotoReader> reader = format.open(file, ReadOptionsFor(options, threads));
    ConvertedPhoto photo;
    photo.before = reader->StoredSize();
    if (photo.before.Width == 0 || photo.before.Height == 0) {
        throw EInvalidGraphic::EmptyPicture();
    }
    const std::vector<TSize> sizes = VersionSizes(photo.before, options);
    const std::vector<GainMapPicture> gainMaps =
        GainMapsFor(reader->Metadata(), photo.before, sizes, options, threads);
    const auto gainMapOf = [&](std::size_t i) { return gainMaps.empty() ? nullptr : &gainMaps[i]; };
    // Rows read at a reduced scale are no longer the photo's own.
    std::vector<bool> asStored(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        asStored[i] = KeptAsStored(photo.before, options.longSides[i], options.shrinkOnly) &&
                      reader->RowSize() == photo.before;
    }
    const EncodeRequest request = RequestOf(options, threads);
    std::vector<std::unique_ptr<StreamedVersion>> streamed(sizes.size());
    std::vector<TakeRows> takers(sizes.size());
    if (EncodedAsItIs(options, *reader)) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            streamed[i] = std::make_unique<StreamedVersion>(sizes[i], request, gainMapOf(i));
            takers[i] = streamed[i]->Taker();
        }
    }
    std::vector<TBitmap> pictures;
    {
        const std::shared_ptr<void> prepared =
            options.finishing != nullptr
                ? options.finishing->PrepareWhileReading(options.photo, sizes, request)
                : nullptr;
        pictures = Resample(*reader, sizes, asStored, options, threads, takers);
    }
    const std::string gainMapNote = GainMapNote(reader->Metadata(), options);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        photo.versions.push_back(streamed[i] != nullptr ? streamed[i]->Finish()
                                                        : Finish(std::move(pictures[i]), reader->Metadata(),
                                                                 options, threads, gainMapOf(i)));
        AddNote(photo.versions.back(), gainMapNote);
        photo.versions.back().notEnlarged =
            KeptAsStored(photo.before, options.longSides[i], options.shrinkOnly);
    }
    // A file cut short meanwhile is described as it was read.
    photo.photoBytes = StreamSize(file);
    return photo;
}

ConvertedPhoto ConvertPhotoFile(const std::string& path, const PhotoFormat& format,
                                const ConversionOptions& options, int threads) {
    const FileStream file = OpenRegularFileStream(path);
    return ConvertPhoto(file.get(), format, options, threads);
}

// The reader once; each size's resampling, picture, encoding and finishing, as if all were held at
// once.
std::int64_t ConversionBytes(const PhotoFrame& frame, const ConversionOptions& options, int threads) {
    const EncodeRequest request = RequestOf(options, threads);
    std::int64_t bytes = StreamedReadingBytes(frame);
    const TSize stored{frame.width, frame.height};
    for (const int longSide : options.longSides) {
        const TSize destination = VersionSize(stored, longSide, options.shrinkOnly);
        const std::int64_t finishing =
            options.finishing != nullptr ? options.finishing->ExtraBytes(options.photo, destination, request)
                                         : 0;
        const std::int64_t made = KeptAsStored(stored, longSide, options.shrinkOnly)
                                      ? BitmapBytes(destination.Width, destination.Height)
                                      : StreamedResamplingBytes(frame, destination, options.kernel->Radius);
        bytes +=
            made + options.format->encoderBytes(destination, request.quality, request.options) + finishing;
    }
    return bytes;
}

std::int64_t EstimateConversionBytes(const std::string& path, const PhotoFormat& format,
                                     const ConversionOptions& options, int threads) {
    try {
        const FileStream file = OpenRegularFileStream(path);
        return EstimateConversionBytes(file.get(), format, options, threads);
    } catch (const std::exception&) {
        return 0;
    }
}

std::int64_t EstimateConversionBytes(std::FILE* file, const PhotoFormat& format,
                                     const ConversionOptions& options, int threads) {
    try {
        CheckHead(file, format);
        return ConversionBytes(format.readFrame(file), options, threads);
    } catch (const std::exception&) {
        // The conversion says what is wrong.
        return 0;
    }
}

} // namespace varnelio
