#pragma once
// The batch's command-line options as the conversion jobs (jobs/) read them: the batch's table of
// photo formats, and its photo options as the finishing of every photo.
//
//   const PhotoFinishing finishing(options.photo);
//   const JobSettings settings = BatchJobSettings(options, finishing);   // finishing outlives it
//
// The same steps for a caller that holds only the options follow; each makes its own finishing.

#include "BatchJob.h"
#include "BatchOptions.h"
#include "BatchPlan.h"
#include "JobSettings.h"
#include "PhotoWalk.h"

#include <string>
#include <string_view>
#include <vector>

namespace varnelio {

JobSettings BatchJobSettings(const BatchOptions& options, const Finishing& finishing);

std::vector<BatchInput> CollectPhotos(const std::vector<std::string>& arguments, bool recursive,
                                      std::string_view suffix, const std::string& outputDir = {});
// The share of options.shard, as one window.
BatchPlan PlanBatch(const BatchOptions& options, std::vector<BatchInput> inputs);
BatchResult ConvertPhoto(const BatchJob& job, const BatchOptions& options, int threads = 1);

} // namespace varnelio
