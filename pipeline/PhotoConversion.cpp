#include "pipeline/PhotoConversion.h"

#include "pipeline/AttentionCrop.h"
#include "pipeline/GainMap.h"
#include "pipeline/VersionShape.h"
#include "pipeline/WebExport.h"
#include "platform/core/FileOpening.h"
#include "platform/core/FileStreams.h"
#include "resample/RowResampler.h"

#include <algorithm>
#include <memory>
#include <span>

namespace varnelio {

namespace {

// The longer side a reduced reading keeps for every version: the largest version's. A box filled
// from a crop may need all of a long photo's pixels, so it is read at full size.
int ReducedForLongSide(const ConversionOptions& options) {
    int longest = 0;
    for (const WebSize& size : options.sizes) {
        if (size.IsBox() && options.boxFit == BoxFit::Fill) {
            return 0;
        }
        longest = std::max(longest, size.LongestSide());
    }
    return longest;
}

// Whether the crops are placed by the pixels, which must all be read first.
bool PlacesByDetail(const ConversionOptions& options) {
    return options.HasBox() && options.boxFit == BoxFit::Fill && options.gravity == Gravity::Attention;
}

PhotoReadOptions ReadOptionsFor(const ConversionOptions& options, int threads, const MemoryAdmission& admit) {
    PhotoReadOptions read;
    read.reducedForLongSide = options.photo.fast ? ReducedForLongSide(options) : 0;
    read.keepMetadata = options.finishing != nullptr && options.finishing->NeedsMetadata(options.photo);
    read.keepGainMap = options.keepGainMap;
    read.threads = threads;
    read.check = [&options, threads, &admit](const PhotoFrame& frame) {
        const std::int64_t bytes = ConversionBytes(frame, options, threads);
        RequireConversionMemory(bytes);
        if (admit) {
            admit(bytes);
        }
    };
    return read;
}

// What a version kept at the photo's own size is made of: the rows of its window as they are read,
// to its taker where it has one (on the reading thread, the only one that uses its encoder), else
// into a picture of the window's size.
class RowsAsRead {
public:
    RowsAsRead(SourceWindow window, TakeRows taker) : window_(window), taker_(std::move(taker)) {
        if (!taker_) {
            picture_.SetPixelFormat(TPixelFormat::pf24bit);
            picture_.SetSize(window.width, window.height);
        }
    }

    void Take(std::uint8_t* const* rows, int count) {
        const int begin = std::max(next_, window_.y);
        const int end = std::min(next_ + count, window_.y + window_.height);
        const std::uint8_t* inside[kRowBatch];
        for (int y = begin; y < end; ++y) {
            inside[y - begin] = rows[y - next_] + 3 * static_cast<std::size_t>(window_.x);
        }
        next_ += count;
        if (end <= begin) {
            return;
        }
        if (taker_) {
            taker_(inside, end - begin);
            return;
        }
        const std::size_t bytes = static_cast<std::size_t>(window_.width) * 3;
        for (int y = begin; y < end; ++y) {
            std::copy_n(inside[y - begin], bytes, picture_.ScanLine(y - window_.y));
        }
    }

    TBitmap TakePicture() { return std::move(picture_); }

private:
    SourceWindow window_;
    TakeRows taker_;
    TBitmap picture_;
    int next_ = 0;
};

// The photo's rows whole, for versions that cannot be placed before all of them are read.
TBitmap ReadWhole(PhotoReader& reader) {
    const TSize size = reader.RowSize();
    TBitmap picture;
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    picture.SetSize(size.Width, size.Height);
    std::uint8_t* batch[kRowBatch];
    for (int first = 0; first < size.Height; first += kRowBatch) {
        const int count = std::min(kRowBatch, size.Height - first);
        for (int i = 0; i < count; ++i) {
            batch[i] = picture.ScanLine(first + i);
        }
        reader.ReadRows(batch, count);
    }
    reader.Finish();
    return picture;
}

// The rows of a picture held whole, handed out as a reader would.
ReadRows RowsOf(const TBitmap& picture) {
    return [&picture, next = 0](std::uint8_t* const* rows, int count) mutable {
        const std::size_t bytes = static_cast<std::size_t>(picture.Width()) * 3;
        for (int i = 0; i < count; ++i, ++next) {
            std::copy_n(picture.ScanLine(next), bytes, rows[i]);
        }
    };
}

// The rows resampled to every size as `read` hands them out, each size from its window and to its
// taker where it has one; the proportions are those of the stored size at any reading scale. A
// version kept at the photo's own size takes the rows of its window as they are.
std::vector<TBitmap> Resample(TSize rows, const ReadRows& read, const std::vector<VersionShape>& shapes,
                              const std::vector<bool>& asStored, const ConversionOptions& options,
                              int threads, std::span<const TakeRows> takers) {
    std::vector<RowsTarget> resampled;
    std::vector<TakeRows> resampledTakers;
    std::vector<std::unique_ptr<RowsAsRead>> kept(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (asStored[i]) {
            kept[i] = std::make_unique<RowsAsRead>(WindowWithin({rows.Width, rows.Height}, shapes[i].crop),
                                                   takers[i]);
        } else {
            resampled.push_back({{shapes[i].size.Width, shapes[i].size.Height}, shapes[i].crop});
            resampledTakers.push_back(takers[i]);
        }
    }
    std::vector<TBitmap> made =
        ResampleRowsToSizes({rows.Width, rows.Height}, resampled, resampledTakers, *options.kernel, threads,
                            [&read, &kept](std::uint8_t* const* batch, int count) {
                                read(batch, count);
                                for (const std::unique_ptr<RowsAsRead>& version : kept) {
                                    if (version != nullptr) {
                                        version->Take(batch, count);
                                    }
                                }
                            });
    std::vector<TBitmap> pictures;
    std::size_t next = 0;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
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
    return {options.format, options.EncoderQuality(), options.quality, options.Encoding(threads)};
}

int TurnOf(const ConversionOptions& options, const PhotoMetadata& metadata) {
    return options.finishing != nullptr ? options.finishing->TurnOf(options.photo, metadata) : 1;
}

std::vector<VersionShape> ShapesOf(TSize stored, TSize rows, int orientation,
                                   const ConversionOptions& options) {
    std::vector<VersionShape> shapes;
    for (const WebSize& size : options.sizes) {
        shapes.push_back(ShapeOf(stored, rows, orientation, size, options));
    }
    return shapes;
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

    // The returned function holds this object's address, so the object must neither move nor die
    // while rows arrive; ConvertPhoto keeps each one behind a unique_ptr for that reason.
    TakeRows Taker() {
        return [this](const std::uint8_t* const* rows, int count) {
            // After a failure the later batches are dropped quietly, so the resampler carries on
            // for the other sizes. The test also covers a constructor that failed and left
            // encoder_ null.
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

    // To be called once, after the last row, because the version is moved out. An encoder that has
    // already failed is not finished, and the first failure is the one kept.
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

// The photo's gain map resampled for each version, where it is carried: under a crop, the map's
// part under it.
std::vector<GainMapPicture> GainMapsFor(const PhotoMetadata& metadata, TSize stored, TSize rows,
                                        std::span<const VersionShape> shapes,
                                        const ConversionOptions& options, int threads) {
    std::vector<GainMapPicture> maps;
    if (options.keepGainMap && metadata.gainMap != nullptr && options.format->carriesGainMap) {
        for (const VersionShape& shape : shapes) {
            maps.push_back(shape.crop.width == 0 ? ResampleGainMap(*metadata.gainMap, stored, shape.size,
                                                                   *options.kernel, threads)
                                                 : ResampleGainMap(*metadata.gainMap, rows, shape.crop,
                                                                   shape.size, *options.kernel, threads));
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

// The result refers into the argument, so the version must outlive its use.
const FinishedVersion& Succeeded(const ConvertedVersion& version) {
    if (version.failure) {
        std::rethrow_exception(version.failure);
    }
    return version;
}

ConvertedPhoto ConvertPhoto(std::FILE* file, const PhotoFormat& format, const ConversionOptions& options,
                            int threads) {
    return ConvertPhoto(file, format, options, threads, {});
}

ConvertedPhoto ConvertPhoto(std::FILE* file, const PhotoFormat& format, const ConversionOptions& options,
                            int threads, const MemoryAdmission& admit) {
    CheckPhotoHead(file, format);
    const std::unique_ptr<PhotoReader> reader = format.open(file, ReadOptionsFor(options, threads, admit));
    ConvertedPhoto photo;
    photo.before = reader->StoredSize();
    if (photo.before.Width == 0 || photo.before.Height == 0) {
        throw EInvalidGraphic::EmptyPicture();
    }
    const TSize rows = reader->RowSize();
    // A box is the upright picture's: where the turn is known only once the rows are read, or the
    // crop's place is chosen from the pixels, the rows are read whole first.
    const bool turnKnown = reader->MetadataBeforeRows() || !options.HasBox();
    std::vector<VersionShape> shapes =
        ShapesOf(photo.before, rows, turnKnown ? TurnOf(options, reader->Metadata()) : 1, options);
    const bool readWhole =
        !turnKnown || std::any_of(shapes.begin(), shapes.end(),
                                  [](const VersionShape& shape) { return shape.placedByDetail; });
    TBitmap whole;
    ReadRows read = [&reader](std::uint8_t* const* batch, int count) { reader->ReadRows(batch, count); };
    if (readWhole) {
        if (!turnKnown) {
            RequireConversionMemory(
                ConversionBytes({photo.before.Width, photo.before.Height, 0}, options, threads) +
                BitmapBytes(rows.Width, rows.Height));
        }
        whole = ReadWhole(*reader);
        shapes = ShapesOf(photo.before, rows, TurnOf(options, reader->Metadata()), options);
        for (VersionShape& shape : shapes) {
            if (shape.placedByDetail) {
                shape.crop = PlaceByDetail(whole, shape.crop);
            }
        }
        read = RowsOf(whole);
    }
    const std::vector<GainMapPicture> gainMaps =
        GainMapsFor(reader->Metadata(), photo.before, rows, shapes, options, threads);
    const auto gainMapOf = [&](std::size_t i) { return gainMaps.empty() ? nullptr : &gainMaps[i]; };
    // Rows read at a reduced scale are no longer the photo's own.
    std::vector<bool> asStored(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        asStored[i] = shapes[i].kept && rows == photo.before;
    }
    const EncodeRequest request = RequestOf(options, threads);
    std::vector<std::unique_ptr<StreamedVersion>> streamed(shapes.size());
    std::vector<TakeRows> takers(shapes.size());
    if (EncodedAsItIs(options, *reader)) {
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            streamed[i] = std::make_unique<StreamedVersion>(shapes[i].size, request, gainMapOf(i));
            takers[i] = streamed[i]->Taker();
        }
    }
    std::vector<TSize> sizes;
    for (const VersionShape& shape : shapes) {
        sizes.push_back(shape.size);
    }
    std::vector<TBitmap> pictures;
    {
        const std::shared_ptr<void> prepared =
            options.finishing != nullptr
                ? options.finishing->PrepareWhileReading(options.photo, sizes, request)
                : nullptr;
        pictures = Resample(rows, read, shapes, asStored, options, threads, takers);
        if (!readWhole) {
            reader->Finish();
        }
    }
    whole = TBitmap();
    const std::string gainMapNote = GainMapNote(reader->Metadata(), options);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        photo.versions.push_back(streamed[i] != nullptr ? streamed[i]->Finish()
                                                        : Finish(std::move(pictures[i]), reader->Metadata(),
                                                                 options, threads, gainMapOf(i)));
        AddNote(photo.versions.back(), gainMapNote);
        photo.versions.back().notEnlarged = shapes[i].kept;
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

namespace {

// Keeps the picture it is handed and encodes nothing.
class KeepPicture final : public Finishing {
public:
    explicit KeepPicture(TBitmap& kept) : kept_(kept) {}
    bool NeedsMetadata(const PhotoOptions&) const override { return false; }
    std::int64_t ExtraBytes(const PhotoOptions&, TSize, const EncodeRequest&) const override { return 0; }
    FinishedVersion Finish(const PhotoOptions&, TBitmap picture, const PhotoMetadata&,
                           const EncodeRequest&) const override {
        kept_ = std::move(picture);
        return {};
    }

private:
    TBitmap& kept_;
};

} // namespace

TBitmap ResampledPicture(const std::string& path, const PhotoFormat& format, ConversionOptions options) {
    TBitmap picture;
    const KeepPicture keep(picture);
    options.sizes.resize(1);
    options.finishing = &keep;
    ConvertPhotoFile(path, format, options);
    return picture;
}

// The reader once; each size's resampling, picture, encoding and finishing, as if all were held at
// once.
std::int64_t ConversionBytes(const PhotoFrame& frame, const ConversionOptions& options, int threads) {
    const EncodeRequest request = RequestOf(options, threads);
    std::int64_t bytes = StreamedReadingBytes(frame);
    const TSize stored{frame.width, frame.height};
    const auto versionBytes = [&](const VersionShape& shape) {
        const std::int64_t finishing = options.finishing != nullptr
                                           ? options.finishing->ExtraBytes(options.photo, shape.size, request)
                                           : 0;
        const std::int64_t made = shape.kept
                                      ? BitmapBytes(shape.size.Width, shape.size.Height)
                                      : StreamedResamplingBytes(frame, shape.size, options.kernel->Radius);
        return made + options.format->encoderBytes(shape.size, request.quality, request.options) + finishing;
    };
    // The turn is not known yet: a box's version is the larger of the two it may be.
    for (const WebSize& size : options.sizes) {
        bytes += std::max(versionBytes(ShapeOf(stored, stored, 1, size, options)),
                          versionBytes(ShapeOf(stored, stored, 6, size, options)));
    }
    if (PlacesByDetail(options)) {
        bytes += BitmapBytes(stored.Width, stored.Height);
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
        CheckPhotoHead(file, format);
        return ConversionBytes(format.readFrame(file), options, threads);
    } catch (const std::exception&) {
        // The conversion says what is wrong.
        return 0;
    }
}

} // namespace varnelio
