/*
 * Sends each photo's result, then the summary, to the streams that the constructor picked once
 * from the options. JSON and French lines are decided separately, so one result may produce both,
 * and Flush tells the caller whether to go on.
 */
#include "cli/BatchReporter.h"

#include "cli/JsonResults.h"

#include <ostream>

namespace varnelio {

// The options and both streams are kept by reference or pointer, so they must outlive the
// reporter.
BatchReporter::BatchReporter(const BatchOptions& options, std::ostream& out, std::ostream& err)
    : options_(options), out_(out), human_(options.json ? (options.quiet ? nullptr : &err) : &out),
      failuresOnly_(options.quiet) {}

void BatchReporter::Photo(const BatchJob& job, const BatchResult& result) {
    if (options_.json) {
        out_ << PhotoJson(job, result, options_);
    }
    if (human_ != nullptr && (!failuresOnly_ || result.status == BatchStatus::Failed)) {
        *human_ << ResultText(job, result);
        if (options_.srcset && !failuresOnly_) {
            *human_ << SrcsetText(result);
        }
    }
}

void BatchReporter::Summary(const BatchCounts& counts, int jobs, double milliseconds) {
    if (options_.json) {
        out_ << SummaryJson(counts, options_, jobs, milliseconds);
    }
    if (human_ != nullptr && !failuresOnly_) {
        *human_ << SummaryText(counts, options_.dryRun);
    }
}

bool BatchReporter::Flush() {
    // When both kinds share standard output, the flush below is enough. A failing error stream
    // does not affect the returned value.
    if (human_ != nullptr && human_ != &out_) {
        human_->flush();
    }
    out_.flush();
    return static_cast<bool>(out_);
}

} // namespace varnelio
