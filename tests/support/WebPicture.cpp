/*
 * Runs the conversion's own resampling on one JPEG photo, with the requested side as the sole
 * size.
 */
#include "tests/support/WebPicture.h"

#include "pipeline/PhotoConversion.h"

namespace varnelio::test {

TBitmap WebPicture(const std::string& jpegPhoto, int longSide) {
    ConversionOptions options;
    options.sizes = {longSide};
    return ResampledPicture(jpegPhoto, JpegPhotoFormat(), options);
}

} // namespace varnelio::test
