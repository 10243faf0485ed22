#pragma once
// Runs a batch on several threads and prints one result per photo, in the order given, then
// the summary line.
//
//   const bool progress = isatty(STDERR_FILENO) != 0;
//   BatchCounts counts = RunBatch(options, std::cout, std::cerr, progress);
//   return counts.failed > 0 ? 1 : 0;

#include "BatchJob.h"
#include "BatchOptions.h"
#include "BatchReport.h"

#include <iosfwd>

namespace varnelio {

// The progress line goes to `progress` only when `showProgress` is set (the caller sets it when
// that stream is a terminal); the results and the summary go to `out`. Once `out` fails, no
// further photo is started. Photos run side by side only while their estimated memory fits in
// one conversion's limit together.
BatchCounts RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& progress,
                     bool showProgress);

} // namespace varnelio
