/*
 * Turns the batch's options into the settings the conversion jobs read, and walks, plans or
 * converts for callers that hold only options. Settings made here carry the batch's photo and
 * output format tables. PlanBatch and ConvertPhoto build a finishing from options.photo for the
 * length of one call, since the settings hold only its address.
 */
#include "BatchJobs.h"

#include "BatchShard.h"
#include "OutputFormats.h"
#include "PhotoFormats.h"

#include <utility>

namespace varnelio {

JobSettings BatchJobSettings(const BatchOptions& options, const Finishing& finishing) {
    JobSettings settings;
    settings.longSides = options.longSides;
    // A distance to keep is looked for over every quality unless -q says how high to go.
    settings.quality = options.photo.maxDistance > 0 && !options.qualityGiven ? 100 : options.quality;
    // Without a kernel in the options, settings.kernel stays as JobSettings initialised it.
    if (options.kernel != nullptr) {
        settings.kernel = options.kernel;
    }
    settings.fast = options.photo.fast;
    settings.shrinkOnly = options.shrinkOnly;
    settings.output = options.format;
    settings.encoding.lossless = options.lossless;
    settings.encoding.optimize = options.photo.optimize;
    settings.encoding.progressive = options.photo.progressive;
    settings.finishing = &finishing;
    // Under a limit of bytes or of distance the quality is searched for, so the one in
    // settings.quality is only a ceiling and the one found is worth telling.
    settings.reportsQuality = options.photo.maxBytes > 0 || options.photo.maxDistance > 0;
    settings.outputDir = options.outputDir;
    settings.suffix = options.suffix;
    settings.overwrite = options.overwrite;
    settings.keepDates = options.keepDates;
    settings.keepGainMap = options.keepGainMap;
    settings.formats = BatchPhotoFormats();
    settings.outputFormats = BatchOutputFormats();
    return settings;
}

namespace {

// Walking and planning read neither the photos nor their finishing.
JobSettings Placement(std::string_view suffix, const std::string& outputDir) {
    JobSettings settings;
    settings.suffix = suffix;
    settings.outputDir = outputDir;
    settings.formats = BatchPhotoFormats();
    settings.outputFormats = BatchOutputFormats();
    return settings;
}

} // namespace

std::vector<BatchInput> CollectPhotos(const std::vector<std::string>& arguments, bool recursive,
                                      std::string_view suffix, const std::string& outputDir) {
    return CollectPhotos(arguments, recursive, Placement(suffix, outputDir));
}

BatchPlan PlanBatch(const BatchOptions& options, std::vector<BatchInput> inputs) {
    const PhotoFinishing finishing(options.photo);
    // The settings point to the local finishing, so the planner must be done with them before this
    // returns; it is a temporary that ends with the statement.
    return BatchPlanner(BatchJobSettings(options, finishing), BatchPlanShare(options.shard))
        .Plan(std::move(inputs));
}

BatchResult ConvertPhoto(const BatchJob& job, const BatchOptions& options, int threads) {
    const PhotoFinishing finishing(options.photo);
    return ConvertPhoto(job, BatchJobSettings(options, finishing), threads);
}

} // namespace varnelio
