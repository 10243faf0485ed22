/*
 * Translates the batch options into what the JPEG reader must keep, then applies them to one
 * resampled picture. Both functions should get the same options, since FinishWebVersion works on
 * the metadata that ReadOptionsFor asked to keep.
 */
#include "PhotoOptions.h"

#include "CameraData.h"
#include "JpegEncoder.h"
#include "Orientation.h"
#include "ReducedScale.h"
#include "SizeBudget.h"
#include "SrgbConversion.h"

namespace varnelio {

JpegReadOptions ReadOptionsFor(const PhotoOptions& options, int longSide) {
    JpegReadOptions read;
    read.keepMetadata = options.autoOrient || options.srgb || options.keepExif;
    if (options.fast) {
        // longSide is captured by value because the function is called after this one has
        // returned.
        read.scaleEighths = [longSide](int width, int height) {
            return ReducedScaleEighths(width, height, longSide);
        };
    }
    return read;
}

FinishedPhoto FinishWebVersion(TBitmap picture, std::span<const std::uint8_t> exif,
                               std::span<const std::uint8_t> iccProfile, const PhotoOptions& options,
                               int quality) {
    CameraData camera(options.autoOrient || options.keepExif ? exif : std::span<const std::uint8_t>());
    const int orientation = options.autoOrient ? camera.Orientation() : 1;
    if (orientation != 1) {
        picture = TurnUpright(picture, orientation);
    }
    const bool converted = options.srgb && ConvertToSrgb(picture, iccProfile);

    std::vector<std::uint8_t> app1;
    if (options.keepExif) {
        // The size is taken after turning: a 600 x 450 picture given a quarter turn is passed as
        // 450 x 600.
        app1 = camera.ForWebVersion({options.autoOrient, converted, picture.Width(), picture.Height()});
    }
    JpegEncodeOptions encoding;
    encoding.optimize = options.optimize;
    encoding.progressive = options.progressive;
    encoding.exif = app1;

    FinishedPhoto finished;
    finished.size = {picture.Width(), picture.Height()};
    finished.orientation = orientation;
    if (options.maxBytes > 0) {
        // Each quality tried encodes the same finished picture again, camera data included, so
        // those bytes count towards the budget.
        FittedJpeg fit = EncodeWithinBudget(options.maxBytes, quality,
                                            [&](int q) { return EncodeJpeg(picture, q, encoding); });
        finished.jpeg = std::move(fit.bytes);
        finished.quality = fit.quality;
    } else {
        finished.jpeg = EncodeJpeg(picture, quality, encoding);
        finished.quality = quality;
    }
    return finished;
}

} // namespace varnelio
