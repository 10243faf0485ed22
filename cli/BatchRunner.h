#pragma once
// Runs a batch on several threads and prints one result per photo, in the order given, then
// the summary line.
//
//   const bool progress = isatty(STDERR_FILENO) != 0;
//   BatchInputs inputs(options);
//   BatchCounts counts = RunBatch(options, inputs, std::cout, std::cerr, progress);
//   return counts.failed > 0 ? 1 : 0;

#include "cli/BatchInputs.h"
#include "cli/BatchOptions.h"
#include "cli/BatchReport.h"
#include "jobs/BatchJob.h"
#include "jobs/PhotoWalk.h"

#include <iosfwd>
#include <vector>

namespace varnelio {

// The progress line goes to `err` only when `showProgress` is set (the caller sets it when that
// stream is a terminal); the results go to `out` and `err` as BatchReporter.h says. Once `out`
// fails, no further photo is started. Photos run side by side only while their estimated memory
// fits in one conversion's limit together. Only the share of --shard is run; a dry run converts
// nothing and writes no file.
// The inputs are planned, converted and reported a window at a time. A wrong entry of a list read
// from a pipe ends the run there: the results so far and the summary are written, then its
// UsageError is thrown.
BatchCounts RunBatch(const BatchOptions& options, BatchInputs& inputs, std::ostream& out, std::ostream& err,
                     bool showProgress);

// The photos and folders of options.photos, then its lists (throws UsageError for a list that is
// not one).
BatchCounts RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& err, bool showProgress);

} // namespace varnelio
