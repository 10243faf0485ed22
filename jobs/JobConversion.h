#pragma once
// Converting one photo of a batch and writing its web versions.
//
//   BatchResult r = ConvertJob(plan.jobs[0], settings);     // never throws

#include "jobs/BatchJob.h"
#include "jobs/JobSettings.h"

namespace varnelio {

// Every photo is read through the settings' photo-format table and converted by the one
// conversion (PhotoConversion.h); without a finishing the bytes are the window's. `threads` is how
// many threads this one photo may use.
BatchResult ConvertJob(const BatchJob& job, const JobSettings& settings, int threads = 1);

} // namespace varnelio
