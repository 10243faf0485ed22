#pragma once
// The memory a photo's conversion will need, read from its headers alone, so that
// photos too large to convert together run one after another.
//
//   std::int64_t bytes = EstimatePhotoMemory(job, settings);   // 0 when it cannot tell

#include "jobs/BatchJob.h"
#include "jobs/JobSettings.h"

#include <cstdint>
#include <string>

namespace varnelio {

// The conversion's own estimate (PhotoConversion.h) from the photo's headers. A file that cannot be
// read or is not what its name says gives 0: its conversion fails early.
std::int64_t EstimatePhotoMemory(const BatchJob& job, const JobSettings& settings);

} // namespace varnelio
