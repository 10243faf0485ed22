#pragma once
// What converting many photos asks of each one and where it puts the results, whoever asks: the
// batch fills it from its command line (with its photo options as the finishing), the window's
// many-photo drop from its sliders (with the window's, so that each file is what "Enregistrer..."
// saves).
//
//   JobSettings settings;                        // 600 px, quality 25, Mitchell, beside the photo
//   settings.formats = formats;                  // the photos taken, by extension
//   BatchResult result = ConvertPhoto(job, settings);

#include "Finishing.h"
#include "Kernels.h"
#include "OutputFormat.h"
#include "PhotoConversion.h"
#include "PhotoFormat.h"

#include <span>
#include <string>
#include <vector>

namespace varnelio {

struct JobSettings {
    // One web version per longer side, from one reading of each photo; with several, each output
    // name ends in "-<side>".
    std::vector<int> longSides{600};
    int quality = 25;
    const TKernelEntry* kernel = FindKernel("Mitchell");
    bool fast = false;       // decode at a reduced scale where the format has one
    bool shrinkOnly = false; // a photo already within a size keeps its own size
    const OutputFormat* output = &JpegOutputFormat();
    EncodeOptions encoding;
    // Turn, colours, camera data, size budget: the photo options through the conversion's
    // interface, shared by every photo (it must outlive the work); null encodes the picture as it is.
    const Finishing* finishing = nullptr;
    bool reportsQuality = false; // within a size budget: the result says which quality was chosen
    std::string outputDir;       // empty: beside each photo
    std::string suffix = "_web"; // output: the photo's name without extension + suffix + extension
    bool overwrite = false;
    bool keepDates = false; // the output's modification time is the photo's
    // An HDR photo's gain map written with its web version where the format carries one (the
    // batch, unless --no-hdr); the window's drop writes what "Enregistrer..." saves, without.
    bool keepGainMap = false;
    // The photo formats taken, each found by the file's extension.
    std::span<const PhotoFormat* const> formats;
    // The formats whose outputs a walk passes over, so that a run never takes another format's
    // outputs for photos; empty: the output format's alone.
    std::span<const OutputFormat* const> outputFormats;
};

// What the conversion of each photo is asked; `threads` is how many threads that one photo may use.
ConversionSettings JobConversionSettings(const JobSettings& settings, int threads);

} // namespace varnelio
