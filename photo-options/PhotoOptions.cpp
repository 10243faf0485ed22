#include "photo-options/PhotoOptions.h"

#include "exif/ExifLibrary.h"
#include "metric/ComparisonPool.h"
#include "metric/DistanceWarmUp.h"
#include "metric/PerceptualDistance.h"
#include "photo-options/CameraData.h"
#include "photo-options/LcmsLibrary.h"
#include "photo-options/Orientation.h"
#include "photo-options/QualitySearch.h"
#include "photo-options/SizeBudget.h"
#include "photo-options/SrgbConversion.h"
#include "pipeline/ConversionMemory.h"
#include "pipeline/GainMap.h"

#include <algorithm>
#include <memory>

namespace varnelio {

namespace {

// The comparers a search runs at once for a version of this size: each beside an encoding and
// its decoded picture.
int SearchComparers(TSize version, const EncodeRequest& request) {
    return ComparersFor(version, request.options.threads,
                        request.format->encoderBytes(version, request.quality, request.options) +
                            BitmapBytes(version.Width, version.Height));
}

// An HDR photo's gain map turned as its picture was.
EncodedGainMap UprightGainMap(const GainMapPicture& map, int orientation) {
    if (orientation == 1) {
        return EncodeGainMap(map);
    }
    return EncodeGainMap({TurnUpright(map.picture, orientation), map.grey, map.values});
}

// The camera data and profile the reader keeps, in its own copy and the two it hands over; what
// libexif may hold of the camera data and the block it writes back; LittleCMS's profiles and
// transform.
std::int64_t MetadataBytes(const PhotoOptions& options) {
    if (!options.autoOrient && !options.srgb && !options.keepExif) {
        return 0;
    }
    std::int64_t bytes = 3 * (kMaxExifBytes + kMaxIccProfileBytes);
    if (options.autoOrient || options.keepExif) {
        bytes += kCameraDataMemory + kMaxExifBytes;
    }
    if (options.srgb) {
        bytes += kSrgbConversionBytes;
    }
    return bytes;
}

} // namespace

const Finishing& PhotoOptionsFinishing() {
    static const PhotoFinishing finishing;
    return finishing;
}

void PhotoFinishing::OpenLibraries() const {
    Liblcms2();
    Libexif();
}

bool PhotoFinishing::NeedsMetadata(const PhotoOptions& options) const {
    return options.autoOrient || options.srgb || options.keepExif;
}

std::int64_t PhotoFinishing::ExtraBytes(const PhotoOptions& options, TSize version,
                                        const EncodeRequest& request) const {
    // The turned copy or the turn in place's marks, and the best encoding kept while the search
    // tries the next.
    const std::int64_t turned = options.autoOrient ? TurnBytes(version) : 0;
    const std::int64_t encoding = request.format->encoderBytes(version, request.quality, request.options);
    const std::int64_t searched = options.maxBytes > 0 ? encoding : 0;
    // The encodings tried, a decoded one, and the comparison's planes.
    const std::int64_t compared =
        options.maxDistance > 0
            ? SearchComparers(version, request) *
                  (encoding + BitmapBytes(version.Width, version.Height) + PerceptualDistanceBytes(version))
            : 0;
    return turned + searched + compared + MetadataBytes(options);
}

std::shared_ptr<void> PhotoFinishing::PrepareWhileReading(const PhotoOptions& options,
                                                          std::span<const TSize> versions,
                                                          const EncodeRequest& request) const {
    // Once a thread has compared pictures its heap keeps the pages; a photo sharing the machine
    // with others has no core to spare.
    static thread_local bool warmed = false;
    if (options.maxDistance <= 0 || request.options.threads < 2 || versions.empty()) {
        return nullptr;
    }
    const TSize largest = *std::max_element(versions.begin(), versions.end(), [](TSize a, TSize b) {
        return static_cast<std::int64_t>(a.Width) * a.Height < static_cast<std::int64_t>(b.Width) * b.Height;
    });
    // The other comparers' threads make their own heaps ready meanwhile.
    ComparisonPool::OfThisThread().Prepare(SearchComparers(largest, request), largest);
    if (warmed) {
        return nullptr;
    }
    warmed = true;
    return std::make_shared<DistanceWarmUp>(largest);
}

int PhotoFinishing::TurnOf(const PhotoOptions& options, const PhotoMetadata& metadata) const {
    // A format that turned the picture itself has it upright already, whatever its tag says.
    return options.autoOrient && !metadata.upright ? OrientationOf(metadata.exif) : 1;
}

bool PhotoFinishing::EncodesAsItIs(const PhotoOptions& options, const PhotoMetadata& metadata) const {
    const bool turns = TurnOf(options, metadata) != 1;
    const bool converts = options.srgb && ChangesColours(metadata);
    return !turns && !converts && !options.keepExif && options.maxBytes == 0 && options.maxDistance <= 0;
}

FinishedVersion PhotoFinishing::Finish(const PhotoOptions& options, TBitmap picture,
                                       const PhotoMetadata& metadata, const EncodeRequest& request) const {
    CameraData camera(options.keepExif ? std::span<const std::uint8_t>(metadata.exif)
                                       : std::span<const std::uint8_t>());
    const int orientation = TurnOf(options, metadata);
    if (orientation != 1) {
        TurnUprightWithin(picture, orientation);
    }
    // An embedded profile says more than a description by numbers, where a photo has both.
    const bool converted = options.srgb && (ConvertToSrgb(picture, metadata.iccProfile) ||
                                            ConvertToSrgb(picture, metadata.colours));

    std::vector<std::uint8_t> app1;
    if (options.keepExif) {
        app1 = camera.ForWebVersion(
            {options.autoOrient || metadata.upright, converted, picture.Width(), picture.Height()});
    }
    EncodeOptions encoding = request.options;
    encoding.exif = app1;
    EncodedGainMap gainMap;
    if (request.gainMap != nullptr) {
        gainMap = UprightGainMap(*request.gainMap, orientation);
        encoding.gainMap = &gainMap;
    }

    FinishedVersion finished;
    finished.size = {picture.Width(), picture.Height()};
    finished.orientation = orientation;
    if (camera.Dropped()) {
        finished.note = "données de l'appareil non conservées : " + camera.DropReason();
    }
    const auto encode = [&](int quality) { return request.format->encode(picture, quality, encoding); };
    // A look cannot be kept where it cannot be measured: the quality asked for, within the budget
    // if there is one.
    int highest = request.quality;
    double maxDistance = options.maxDistance;
    if (maxDistance > 0 && std::min(finished.size.Width, finished.size.Height) < kMinMeasuredSide) {
        maxDistance = 0;
        highest = request.askedQuality;
        finished.note += std::string(finished.note.empty() ? "" : ", ") +
                         "distance non mesurable sur une image de moins de " +
                         std::to_string(kMinMeasuredSide) + " pixels de côté : qualité " +
                         std::to_string(highest);
    }
    if (options.maxBytes == 0 && maxDistance <= 0) {
        finished.bytes = encode(highest);
        finished.quality = highest;
        return finished;
    }
    // Several qualities compared at once on the threads the photo has, each encoded on its share.
    ComparisonPool& comparisons = ComparisonPool::OfThisThread();
    const int comparers = SearchComparers(finished.size, request);
    EncodeOptions eachEncoding = encoding;
    struct Forget {
        ComparisonPool* pool;
        ~Forget() {
            if (pool != nullptr) {
                pool->Forget();
            }
        }
    } forget{nullptr};
    if (maxDistance > 0) {
        comparisons.Prepare(comparers, finished.size);
        comparisons.CompareWith(picture);
        forget.pool = &comparisons;
        eachEncoding.threads = std::max(1, encoding.threads / comparers);
    }
    const auto distanceOf = [&](const std::vector<std::uint8_t>& bytes) {
        double distance = 0;
        comparisons.Run(
            1, 1, [&](int, const PerceptualDistance& d) { distance = d.To(request.format->decode(bytes)); });
        return distance;
    };
    const auto measureAtOnce = [&](std::span<const int> qualities) {
        std::vector<MeasuredQuality> measured(qualities.size());
        comparisons.Run(
            static_cast<int>(qualities.size()), comparers, [&](int job, const PerceptualDistance& d) {
                MeasuredQuality& m = measured[static_cast<std::size_t>(job)];
                m.bytes =
                    request.format->encode(picture, qualities[static_cast<std::size_t>(job)], eachEncoding);
                m.distance = d.To(request.format->decode(m.bytes));
            });
        return measured;
    };
    QualityTargets targets;
    targets.maxBytes = options.maxBytes;
    targets.maxDistance = maxDistance;
    targets.typical = request.format->typicalDistances;
    if (options.maxBytes > 0) {
        targets.atLeast =
            request.format->smallestBytes != nullptr
                ? static_cast<std::uint64_t>(request.format->smallestBytes(finished.size, app1.size()))
                : 0;
        // The camera data's segment: its marker and length, then the block.
        targets.cameraData = app1.empty() ? 0 : app1.size() + 4;
    }
    FoundQuality found = SearchQuality(targets, request.format->lowestQuality, highest, encode, distanceOf,
                                       measureAtOnce, std::min(comparers, comparisons.Size()));
    finished.bytes = std::move(found.bytes);
    finished.quality = found.quality;
    finished.distance = found.distance;
    return finished;
}

} // namespace varnelio
