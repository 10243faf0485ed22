#include "formats/AvifReader.h"

#include "formats/AvifGridTiles.h"
#include "formats/FormatErrors.h"
#include "formats/HeifCodedSizes.h"
#include "formats/HeifGainMap.h"
#include "formats/HeifItems.h"
#include "formats/HeifMetadataItems.h"
#include "formats/HeifReader.h"
#include "formats/SampleRows.h"
#include "platform/core/PixelLimits.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace varnelio {

namespace {

TSize UprightSize(int width, int height, const AvifTransforms& transforms) {
    if (transforms.crop) {
        width = transforms.cropWidth;
        height = transforms.cropHeight;
    }
    return transforms.quarterTurns % 2 == 0 ? TSize{width, height} : TSize{height, width};
}

// `metadataBytes`: the metadata items libavif copies, and libheif for the gain map.
PhotoFrame FrameOf(const AvifFile& avif, std::int64_t heldBytes, std::int64_t metadataBytes) {
    const TSize upright = UprightSize(avif.Width(), avif.Height(), avif.Transforms());
    const std::int64_t pixels = std::int64_t{avif.Width()} * avif.Height();
    return {upright.Width, upright.Height,
            AvifDecodingBytes(avif.PlaneBytes(), pixels, avif.HasAlpha() ? 4 : 3, avif.Depth(), heldBytes) +
                2 * metadataBytes};
}

// The file's metadata items past the allowance made unreadable for libavif (HeifMetadataItems.h),
// once its coded images are known to be no larger than stated (HeifCodedSizes.h).
HeifMetadataItems LeaveMetadataUnread(AvifFileBytes& bytes, const HeifItems& items) {
    RequireCodedSizesStated(bytes.file, items, "AVIF");
    HeifMetadataItems metadata = PlanHeifMetadata(items);
    bytes.seen.Apply(metadata.forLibavif);
    return metadata;
}

// libavif 0.11 has no gain maps: an ISO 21496-1 one is read through libheif, beside the picture.
void KeepGainMap(const ByteSource& bytes, const PhotoFrame& frame, const PhotoReadOptions& options,
                 PhotoMetadata& metadata) {
    std::function<void(std::int64_t)> check;
    if (options.check) {
        check = [&](std::int64_t mapBytes) {
            PhotoFrame withMap = frame;
            withMap.decoderBytes += mapBytes;
            options.check(withMap);
        };
    }
    const std::span<const std::uint8_t> tiff = metadata.exif.size() > 6
                                                   ? std::span<const std::uint8_t>(metadata.exif).subspan(6)
                                                   : std::span<const std::uint8_t>();
    HeifGainMap found = ReadHeifGainMapOf(bytes, {frame.width, frame.height}, tiff, check);
    metadata.gainMap = std::move(found.map);
    metadata.gainMapLost = std::move(found.lost);
}

// A reader of the picture as libavif decodes it, none when libavif refuses the file; `bytes` are
// taken by a reader that converts the picture band by band.
std::unique_ptr<PhotoReader> ReadWithLibavif(std::unique_ptr<AvifFileBytes>& bytes, const HeifItems& items,
                                             const HeifMetadataItems& unread,
                                             const PhotoReadOptions& options) {
    try {
        auto avif = std::make_unique<AvifFile>(bytes->seen, options.threads, options.keepMetadata);
        const PhotoFrame frame = FrameOf(*avif, HeldFileBytes(items), unread.keptBytes);
        // libavif has read the metadata box: what libheif is to see of it from now on.
        bytes->seen.Apply(unread.forLibheif);
        // libheif tells what is wrong with a picture too large: a grid larger than the image's size.
        if (!PictureSizeAllowed(avif->Width(), avif->Height()) ||
            !PictureSizeAllowed(frame.width, frame.height)) {
            return nullptr;
        }
        if (options.check) {
            options.check(frame);
        }
        DecodedAvif picture;
        picture.transforms = avif->Transforms();
        AvifMetadata metadata = avif->Metadata();
        picture.metadata = std::move(metadata.metadata);
        picture.hdr = std::move(metadata.hdr);
        if (options.keepGainMap) {
            KeepGainMap(bytes->seen, frame, options, picture.metadata);
        }
        if (picture.transforms.quarterTurns != 0 || picture.transforms.mirror >= 0) {
            picture.samples = avif->Decode(std::max(8, avif->Depth()), avif->HasAlpha());
            return std::make_unique<AvifReader>(std::move(picture));
        }
        avif->DecodeNow();
        return std::make_unique<AvifReader>(std::move(picture), std::move(bytes), std::move(avif));
    } catch (const AvifRefusal&) {
        return nullptr;
    }
}

} // namespace

AvifReader::AvifReader(DecodedAvif picture)
    : picture_(std::move(picture)),
      size_(UprightSize(picture_.samples.width, picture_.samples.height, picture_.transforms)) {}

AvifReader::AvifReader(DecodedAvif picture, std::unique_ptr<AvifFileBytes> bytes,
                       std::unique_ptr<AvifFile> file)
    : picture_(std::move(picture)), bytes_(std::move(bytes)), file_(std::move(file)),
      size_(UprightSize(file_->Width(), file_->Height(), picture_.transforms)) {}

// The upright picture's row `y` from the band that holds it, the next band converted when none
// does: the file's crop alone is applied.
const std::uint8_t* AvifReader::BandRow(int y) {
    const AvifTransforms& t = picture_.transforms;
    const int stored = t.cropY + y;
    if (stored < bandTop_ || stored >= bandTop_ + band_.height) {
        constexpr int kBandRows = 32;
        bandTop_ = stored;
        // In the resampler's own order where nothing is left to do to the samples.
        file_->DecodeRows(stored, std::min(kBandRows, t.cropY + size_.Height - stored),
                          std::max(8, file_->Depth()), file_->HasAlpha(), !picture_.hdr, band_);
    }
    return band_.Row(stored - bandTop_) +
           static_cast<std::size_t>(t.cropX) * (band_.rowBytes / static_cast<std::size_t>(band_.width));
}

// Where the upright picture's row `y` lies in the decoded one: the mirror undone, then the
// rotation, then the crop; a row that is not one stored row is gathered pixel by pixel.
const std::uint8_t* AvifReader::SourceRow(int y) {
    if (file_) {
        return BandRow(y);
    }
    const AvifTransforms& t = picture_.transforms;
    const AvifSamples& samples = picture_.samples;
    const std::size_t pixelBytes = samples.rowBytes / static_cast<std::size_t>(samples.width);
    const auto at = [&](int x, int y) {
        return samples.bytes.data() + static_cast<std::size_t>(y) * samples.rowBytes +
               static_cast<std::size_t>(x) * pixelBytes;
    };
    if (t.quarterTurns == 0 && t.mirror < 0) {
        return at(t.cropX, t.cropY + y);
    }
    const int cropWidth = t.crop ? t.cropWidth : samples.width;
    const int cropHeight = t.crop ? t.cropHeight : samples.height;
    gathered_.resize(static_cast<std::size_t>(size_.Width) * pixelBytes);
    const int row = t.mirror == 0 ? size_.Height - 1 - y : y;
    for (int column = 0; column < size_.Width; ++column) {
        const int x = t.mirror == 1 ? size_.Width - 1 - column : column;
        int cx = x;
        int cy = row;
        switch (t.quarterTurns) {
        case 1:
            cx = cropWidth - 1 - row;
            cy = x;
            break;
        case 2:
            cx = cropWidth - 1 - x;
            cy = cropHeight - 1 - row;
            break;
        case 3:
            cx = row;
            cy = cropHeight - 1 - x;
            break;
        default:
            break;
        }
        std::memcpy(gathered_.data() + static_cast<std::size_t>(column) * pixelBytes,
                    at(t.cropX + cx, t.cropY + cy), pixelBytes);
    }
    return gathered_.data();
}

void AvifReader::ReadRows(std::uint8_t* const* rows, int count) try {
    for (int i = 0; i < count; ++i, ++next_) {
        if (next_ >= size_.Height) {
            throw EDamagedPicture("AVIF");
        }
        const std::uint8_t* row = SourceRow(next_);
        const AvifSamples& samples = file_ ? band_ : picture_.samples;
        if (samples.bgr) {
            std::memcpy(rows[i], row, static_cast<std::size_t>(size_.Width) * 3);
        } else if (picture_.hdr) {
            picture_.hdr->ToBgrRow(row, samples.channels, size_.Width, rows[i]);
        } else {
            ToBgrRow(row, SampleLayout{samples.channels, samples.MaxValue()}, size_.Width, rows[i]);
        }
    }
} catch (const AvifRefusal& refusal) {
    throw EDamagedPicture("AVIF", refusal.reason);
}

void AvifReader::Finish() {
    picture_.samples.bytes = {};
    band_.bytes = {};
    file_.reset();
}

std::unique_ptr<PhotoReader> OpenAvif(std::FILE* file, const PhotoReadOptions& options) {
    auto bytes = std::make_unique<AvifFileBytes>(file);
    const HeifItems items = ReadHeifItems(bytes->file);
    const HeifMetadataItems unread = LeaveMetadataUnread(*bytes, items);
    if (std::unique_ptr<PhotoReader> reader = ReadWithLibavif(bytes, items, unread, options)) {
        return reader;
    }
    try {
        auto reader = std::make_unique<HeifReader>(file, options, "AVIF");
        reader->Decode();
        return reader;
    } catch (const EInvalidGraphic&) {
        if (ComposableFromTiles(items)) {
            bytes->seen.Apply(unread.forLibheif);
            try {
                return std::make_unique<AvifReader>(
                    ComposeGridOfTiles(bytes->seen, items, HeldFileBytes(items), options));
            } catch (const AvifRefusal&) {
            }
        }
        throw;
    }
}

PhotoFrame ReadAvifFrame(std::FILE* file) {
    AvifFileBytes bytes(file);
    const HeifItems items = ReadHeifItems(bytes.file);
    const HeifMetadataItems unread = LeaveMetadataUnread(bytes, items);
    try {
        const AvifFile avif(bytes.seen, 1, false);
        const PhotoFrame frame = FrameOf(avif, HeldFileBytes(items), unread.keptBytes);
        if (PictureSizeAllowed(avif.Width(), avif.Height()) &&
            PictureSizeAllowed(frame.width, frame.height)) {
            return frame;
        }
    } catch (const AvifRefusal&) {
    }
    try {
        return ReadHeifFrame(file, "AVIF");
    } catch (const EInvalidGraphic&) {
        if (ComposableFromTiles(items)) {
            return GridOfTilesFrame(items, HeldFileBytes(items));
        }
        throw;
    }
}

} // namespace varnelio
