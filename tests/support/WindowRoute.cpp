/*
 * Takes the photo through loading, flattening and export in turn, then reads the result back from
 * disk, so that comparisons cover the bytes actually written and not an in-memory copy.
 */
#include "tests/support/WindowRoute.h"

#include "pipeline/PhotoImport.h"
#include "pipeline/WebExport.h"
#include "platform/core/FileBytes.h"
#include "platform/core/TPicture.h"

namespace varnelio::test {

std::vector<std::uint8_t> WindowRouteExport(const std::string& photo, int longSide, int quality,
                                            const std::string& output, const TKernelEntry& kernel) {
    TPicture picture;
    picture.LoadFromFile(photo);
    TBitmap work;
    FlattenPhoto(picture, work);
    ExportWebJpeg(work, longSide, quality, output, kernel);
    return ReadWholeFile(output);
}

} // namespace varnelio::test
