#pragma once
// What the photo options (ConversionOptions.h) do between the resampling and the file. A photo
// stands upright and in sRGB by default; with nothing to turn or convert (no orientation tag but
// 1, no profile but sRGB's) and every other option off, the result is the plain encoding at the
// quality, byte for byte.
//
//   options.finishing = &PhotoOptionsFinishing();          // ConversionOptions.h
//   ConvertedPhoto web = ConvertPhotoFile(path, JpegPhotoFormat(), options);
//
// Order: the picture is turned upright, its colours converted to sRGB, the camera data prepared
// for it, then it is encoded (again and again within a size budget or a distance to its look).

#include "pipeline/Finishing.h"

namespace varnelio {

// Exceptions from Finish: the encoder's, ESizeBudget when the budget cannot be met, Exception from
// the distance's library. Camera data never fails a version: what cannot be kept is dropped with a
// note.
class PhotoFinishing final : public Finishing {
public:
    bool NeedsMetadata(const PhotoOptions& options) const override;
    int TurnOf(const PhotoOptions& options, const PhotoMetadata& metadata) const override;
    std::int64_t ExtraBytes(const PhotoOptions& options, TSize version,
                            const EncodeRequest& request) const override;
    // With --target-quality, the metric made ready beside the reading of a process's first photo.
    std::shared_ptr<void> PrepareWhileReading(const PhotoOptions& options, std::span<const TSize> versions,
                                              const EncodeRequest& request) const override;
    bool EncodesAsItIs(const PhotoOptions& options, const PhotoMetadata& metadata) const override;
    FinishedVersion Finish(const PhotoOptions& options, TBitmap picture, const PhotoMetadata& metadata,
                           const EncodeRequest& request) const override;
    // LittleCMS and libexif.
    void OpenLibraries() const override;
};

// The one finishing, shared by every conversion that has photo options.
const Finishing& PhotoOptionsFinishing();

} // namespace varnelio
