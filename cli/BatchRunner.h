#pragma once
// Runs a batch on several threads and prints one result per photo, in the order given, then
// the summary line.
//
//   BatchCounts counts = RunBatch(options, std::cout, std::cerr);
//   return counts.failed > 0 ? 1 : 0;

#include "BatchJob.h"
#include "BatchOptions.h"

#include <iosfwd>
#include <string>

namespace varnelio {

struct BatchCounts {
    int converted = 0;
    int skipped = 0;
    int failed = 0;
};

// The lines printed for one photo.
std::string ResultText(const BatchJob& job, const BatchResult& result);
std::string SummaryText(const BatchCounts& counts);

// Progress goes to `progress` when it is a terminal.
BatchCounts RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& progress,
                     bool showProgress);

} // namespace varnelio
