#pragma once
// One photo of a batch: where its web version goes, and converting it.
//
//   std::vector<BatchJob> jobs = PlanBatch(options);   // outputs decided, skips found
//   BatchResult r = ConvertPhoto(jobs[0], options);    // never throws

#include "BatchOptions.h"
#include "WebExport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnelio {

struct BatchJob {
    std::string photo;
    std::string output;
    std::string skipReason; // not empty: the photo is not converted
};

enum class BatchStatus { Converted, Skipped, Failed };

struct BatchResult {
    BatchStatus status = BatchStatus::Failed;
    std::string message; // the error or the reason for skipping
    TSize before;
    std::int64_t beforeBytes = 0;
    TSize after;
    std::int64_t afterBytes = 0;
    std::string report; // the size report, its two lines ended by line feeds
};

// "<photo without extension><suffix>.jpg", in the output folder when one is given.
std::string WebOutputPath(const std::string& photo, const std::string& outputDir,
                          const std::string& suffix = "_web");

// Skips an output that exists (unless overwriting), that another photo of the batch already
// writes, or that is one of the batch's photos.
std::vector<BatchJob> PlanBatch(const BatchOptions& options);

// JPEG photos are converted row by row straight from their bytes (StreamingExport.h), other
// photos through the picture classes; the bytes are the window's either way. `threads` is how
// many threads this one photo may use.
BatchResult ConvertPhoto(const BatchJob& job, const BatchOptions& options, int threads = 1);

} // namespace varnelio
