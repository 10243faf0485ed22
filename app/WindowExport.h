#pragma once
// The window's web version of a photo, as varnelio-batch makes it by default: the stored picture
// resampled (Mitchell), then turned upright by its camera's orientation tag and its colours taken
// from its embedded profile to sRGB, encoded at the quality. A photo with neither tag nor profile
// gives exactly what ExportWebJpeg (WebExport.h) writes.
//
//   ExportUprightWebJpeg(workBitmap, PhotoMetadataOf(photo), 600, 25, PreviewFileName());
//   TSize before = UprightSize(workBitmap.Width(), workBitmap.Height(), metadata);   // for the report

#include "pipeline/Finishing.h"
#include "pipeline/PhotoReader.h"
#include "pipeline/WebExport.h"
#include "platform/core/TBitmap.h"

#include <string>

namespace varnelio {

// Written through a temporary file as WriteJpegFile writes. The source (pf24bit) is left as it is.
// Exceptions: ExportWebJpeg's.
void ExportUprightWebJpeg(TBitmap& source, const PhotoMetadata& metadata, int longSide, int quality,
                          const std::string& path);

// The photo's size as it stands upright: its sides swapped when its tag turns it a quarter.
TSize UprightSize(int width, int height, const PhotoMetadata& metadata);

} // namespace varnelio
