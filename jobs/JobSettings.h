#pragma once
// What converting many photos asks of each one and where it puts the results, whoever asks: the
// options value every photo is converted with, then where its web versions go. The batch's
// command line fills it (cli/BatchOptions.h extends it), the window's many-photo drop from its
// sliders.
//
//   JobSettings settings;                        // 600 px, quality 25, Mitchell, beside the photo
//   settings.formats = formats;                  // the photos taken
//   BatchResult result = ConvertJob(job, settings);

#include "jobs/NameTemplate.h"
#include "pipeline/ConversionOptions.h"
#include "pipeline/OutputFormat.h"
#include "pipeline/PhotoFormat.h"

#include <span>
#include <string>

namespace varnelio {

class ConversionWorkers;

struct JobSettings : ConversionOptions {
    std::string outputDir; // empty: beside each photo
    // The outputs' names, the output format's extension added; with several sizes, a name without
    // {taille} ends in "-<size>".
    NameTemplate name;
    bool overwrite = false;
    bool keepDates = false; // the output's modification time is the photo's
    // The photo formats taken: a walk picks files by their extensions, a conversion reads each by
    // its content.
    std::span<const PhotoFormat* const> formats;
    // The formats whose outputs a walk passes over, so that a run never takes another format's
    // outputs for photos; empty: the output format's alone.
    std::span<const OutputFormat* const> outputFormats;
    // Where photos are converted: in these worker processes (ConversionWorkers.h), which also
    // gate their memory; null: in this process.
    ConversionWorkers* workers = nullptr;
};

} // namespace varnelio
