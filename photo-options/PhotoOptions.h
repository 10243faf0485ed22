#pragma once
// The batch tool's options for real photos, and what they do between the resampling and the
// file. A photo stands upright and in sRGB by default; with nothing to turn or convert (no
// orientation tag but 1, no profile but sRGB's) and every other option off, the result is the
// plain encoding at the quality, byte for byte.
//
//   const PhotoFinishing finishing(options);
//   settings.finishing = &finishing;                       // PhotoConversion.h
//   ConvertedPhoto web = ConvertPhotoFile(path, JpegPhotoFormat(), settings);
//
// Order: the picture is turned upright, its colours converted to sRGB, the camera data prepared
// for it, then it is encoded (again and again within a size budget or a distance to its look).

#include "Finishing.h"

#include <cstdint>

namespace varnelio {

struct PhotoOptions {
    bool autoOrient = true;     // turn as the orientation tag says (off: --keep-orientation)
    bool srgb = true;           // embedded colour profile to sRGB (off: --keep-colours)
    bool keepExif = false;      // camera data copied, without GPS position or thumbnail
    bool optimize = false;      // optimal Huffman tables
    bool progressive = false;   // progressive scans
    bool fast = false;          // photos read at a reduced scale where their format has one
    std::uint64_t maxBytes = 0; // size budget; 0 for none
    double maxDistance = 0;     // the look to keep (Butteraugli distance); 0 for none
};

// Exceptions from Finish: the encoder's, ESizeBudget when the budget cannot be met, Exception from
// the distance's library. Camera data never fails a version: what cannot be kept is dropped with a
// note.
class PhotoFinishing final : public Finishing {
public:
    explicit PhotoFinishing(const PhotoOptions& options) : options_(options) {}

    bool NeedsMetadata() const override;
    std::int64_t ExtraBytes(TSize version, const EncodeRequest& request) const override;
    // With --target-quality, the metric made ready beside the reading of a process's first photo.
    std::shared_ptr<void> PrepareWhileReading(std::span<const TSize> versions,
                                              const EncodeRequest& request) const override;
    bool EncodesAsItIs(const PhotoMetadata& metadata) const override;
    FinishedVersion Finish(TBitmap picture, const PhotoMetadata& metadata,
                           const EncodeRequest& request) const override;

private:
    std::int64_t MetadataBytes() const;

    PhotoOptions options_;
};

} // namespace varnelio
