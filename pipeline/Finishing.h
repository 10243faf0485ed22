#pragma once
// What happens to a resampled picture between the resampler and the file: turning it upright,
// converting its colours, preparing its camera data, encoding it (within a size budget). The
// photo options implement it (photo-options/PhotoOptions.h); a conversion without one encodes the
// picture as it is, as the window's own route does.

#include "pipeline/ConversionOptions.h"
#include "pipeline/OutputFormat.h"
#include "pipeline/PhotoReader.h"
#include "platform/core/TBitmap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace varnelio {

// Whether turning a picture by a camera's orientation tag swaps its width and height (tags 5 to 8).
inline bool SwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

struct FinishedVersion {
    std::vector<std::uint8_t> bytes; // the file
    TSize size;                      // of the picture in it, after any turn
    int orientation = 1;             // the orientation tag the picture was turned by
    int quality = 0;                 // the quality used: lower than asked within a size budget
    std::string note;                // for the photo's line: what was left out and why, in French
    double distance = -1;            // how different it looks from the picture; -1: not measured
};

struct GainMapPicture;

// What the encoder is asked for a version.
struct EncodeRequest {
    const OutputFormat* format = nullptr;
    int quality = 25;
    // The quality asked for (-q, or the default) where a search for a look cannot be made: below
    // `quality` when the search may go above it.
    int askedQuality = 25;
    EncodeOptions options;
    // An HDR photo's gain map resampled for this version, as the picture given to Finish is
    // stored: a finishing that turns the picture turns it too, and hands it to the encoder
    // (EncodeGainMap, GainMap.h). Null without one, or when the format does not carry it.
    const GainMapPicture* gainMap = nullptr;
};

// The work of the photo options (photo-options/PhotoOptions.h) behind the conversion's interface.
// It holds no options of its own: each call reads them from the options value it is given.
class Finishing {
public:
    virtual ~Finishing() = default;

    // Whether the reader must keep the camera data and the colour profile.
    virtual bool NeedsMetadata(const PhotoOptions& options) const = 0;
    // The orientation tag Finish turns a picture of a photo with this metadata by; 1 for none.
    // Boxes are the upright picture's, so the conversion turns them into the stored one.
    virtual int TurnOf(const PhotoOptions& /*options*/, const PhotoMetadata& /*metadata*/) const { return 1; }
    // Memory the finishing holds beyond the resampled picture and one encoding of it (a turned
    // copy, encodings kept during a search), for a version of this size.
    virtual std::int64_t ExtraBytes(const PhotoOptions& options, TSize version,
                                    const EncodeRequest& request) const = 0;
    // Work the finishing can do beside the reading of a photo whose versions have these sizes, on
    // a core the reading leaves free; it is over once the returned object is destroyed, before
    // the first Finish. Null: nothing to do.
    virtual std::shared_ptr<void> PrepareWhileReading(const PhotoOptions& /*options*/,
                                                      std::span<const TSize> /*versions*/,
                                                      const EncodeRequest& /*request*/) const {
        return nullptr;
    }
    // Whether Finish would do no more than encode the picture of a photo with this metadata as it
    // is, once, with the request: the encoder may then take the picture's rows as the resampler
    // makes them.
    virtual bool EncodesAsItIs(const PhotoOptions& /*options*/, const PhotoMetadata& /*metadata*/) const {
        return false;
    }
    virtual FinishedVersion Finish(const PhotoOptions& options, TBitmap picture,
                                   const PhotoMetadata& metadata, const EncodeRequest& request) const = 0;
    // Opens every library Finish may take, for a process that will open no file afterwards (a
    // sealed conversion worker); throws when one cannot be opened.
    virtual void OpenLibraries() const {}
};

} // namespace varnelio
