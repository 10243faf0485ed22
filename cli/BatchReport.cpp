#include "BatchReport.h"

namespace varnelio {

namespace {

std::string Dimensions(const TSize& size) {
    return std::to_string(size.Width) + " x " + std::to_string(size.Height);
}

// French puts 0 and 1 in the singular.
std::string Counted(int count, const char* singular) {
    return std::to_string(count) + " " + singular + (count > 1 ? "s" : "");
}

} // namespace

std::string ResultText(const BatchJob& job, const BatchResult& result) {
    switch (result.status) {
    case BatchStatus::Converted:
        return job.photo + " -> " + job.output + " : " + Dimensions(result.before) + ", " +
               std::to_string(result.beforeBytes) + " octets -> " + Dimensions(result.after) + ", " +
               std::to_string(result.afterBytes) + " octets\n" + result.report;
    case BatchStatus::Skipped:
        return job.photo + " : ignorée : " + result.message + "\n";
    case BatchStatus::Failed:
        break;
    }
    return job.photo + " : échec : " + result.message + "\n";
}

std::string SummaryText(const BatchCounts& counts) {
    return Counted(counts.converted, "convertie") + ", " + Counted(counts.skipped, "ignorée") + ", " +
           std::to_string(counts.failed) + " en échec\n";
}

} // namespace varnelio
