#pragma once
// Where a batch's results go, as the options say: French lines on standard output; with --json,
// JSON lines there and the French lines on standard error; --quiet keeps only the failures'
// French lines, and none with --json.
//
//   BatchReporter reporter(options, out, err);
//   reporter.Photo(job, result);             // in input order
//   reporter.Summary(counts, milliseconds);
//   if (!reporter.Flush()) { /* standard output failed: start no other photo */ }

#include "cli/BatchOptions.h"
#include "cli/BatchReport.h"
#include "jobs/BatchJob.h"

#include <iosfwd>

namespace varnelio {

class BatchReporter {
public:
    BatchReporter(const BatchOptions& options, std::ostream& out, std::ostream& err);

    void Photo(const BatchJob& job, const BatchResult& result);
    // `jobs`: the threads the conversions had in all.
    void Summary(const BatchCounts& counts, int jobs, double milliseconds);
    // Whether standard output still takes what is written to it.
    bool Flush();

private:
    const BatchOptions& options_;
    std::ostream& out_;
    std::ostream* human_; // null: no French lines
    bool failuresOnly_;
};

} // namespace varnelio
