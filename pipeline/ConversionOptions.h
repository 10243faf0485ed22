#pragma once
// The one value that says how photos are converted, filled once: by varnelio-batch's command line,
// or by the window from its sliders. The plan, the jobs and the conversion read it as it is (the
// jobs' and the batch's settings extend it), and each default is written here alone.
//
//   ConversionOptions options;                  // 600 px, quality 25, Mitchell, JPEG
//   options.sizes = {320, 640, WebSize::Box(1200, 630)};
//   options.boxFit = BoxFit::Fill;
//   options.finishing = &PhotoOptionsFinishing(); // upright, sRGB (photo-options/PhotoOptions.h)
//   ConvertedPhoto web = ConvertPhoto(file, JpegPhotoFormat(), options);
//
// Without a finishing a version is encoded as it is, as the window saves it.

#include "pipeline/OutputFormat.h"
#include "pipeline/WebSize.h"
#include "resample/Kernels.h"

#include <cstdint>
#include <vector>

namespace varnelio {

class Finishing;

// What the photo options do between the resampling and the file (photo-options/).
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

inline constexpr int kDefaultQuality = 25;

struct ConversionOptions {
    // One version per size (a longer side or a box), from one reading of the photo; each has the
    // bytes a conversion to its size alone gives.
    std::vector<WebSize> sizes{kDefaultLongSide};
    // What boxes do (VersionShape.h): the photo within the box, or the box filled and the excess
    // cropped, the crop placed by the gravity.
    BoxFit boxFit = BoxFit::Fit;
    Gravity gravity = Gravity::Centre;
    int quality = kDefaultQuality;
    bool qualityGiven = false; // the quality was asked for: the highest a search may choose
    const TKernelEntry* kernel = &DefaultKernel();
    // A photo whose longer side is at most a version's (that fits in its box; whose crop does) is
    // not enlarged for it: that version has the photo's own pixels, encoded as they are.
    bool shrinkOnly = false;
    const OutputFormat* format = &JpegOutputFormat();
    bool lossless = false; // formats that have a lossless mode
    PhotoOptions photo;
    // An HDR photo's gain map resampled with the picture and written with it where the output
    // format carries one (GainMap.h); where it cannot be, the version's note says so.
    bool keepGainMap = true;
    // What does the photo options' work; null: every version encoded as it is.
    const Finishing* finishing = nullptr;

    // The quality the encoder is asked for: the highest a search looks at, every quality when it
    // keeps a look and no quality was asked for.
    int EncoderQuality() const;
    // Whether each version's line says which quality was chosen.
    bool SearchesQuality() const;
    // Whether a size is a box.
    bool HasBox() const;
    // What the encoder is asked beyond the quality, for a photo that may use `threads`.
    EncodeOptions Encoding(int threads) const;
};

} // namespace varnelio
