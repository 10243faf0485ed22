#include "BatchReport.h"

#include "PrintableText.h"

#include <cmath>

namespace varnelio {

namespace {

std::string Dimensions(const TSize& size) {
    return std::to_string(size.Width) + " x " + std::to_string(size.Height);
}

// French puts 0 and 1 in the singular.
std::string Counted(std::int64_t count, const char* singular) {
    return std::to_string(count) + " " + singular + (count > 1 ? "s" : "");
}

// "4 s", "2 min 05 s", "1 h 02 min".
std::string Duration(long long seconds) {
    const auto twoDigits = [](long long n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    if (seconds < 60) {
        return std::to_string(seconds) + " s";
    }
    if (seconds < 3600) {
        return std::to_string(seconds / 60) + " min " + twoDigits(seconds % 60) + " s";
    }
    return std::to_string(seconds / 3600) + " h " + twoDigits(seconds / 60 % 60) + " min";
}

// One decimal, with a comma.
std::string OneDecimal(double value) {
    const long long tenths = std::llround(value * 10);
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

} // namespace

std::string ResultText(const BatchJob& job, const BatchResult& result) {
    const std::string photo = PrintableText(job.photo);
    switch (result.status) {
    case BatchStatus::Converted:
        return photo + " -> " + PrintableText(job.output) + " : " + Dimensions(result.before) + ", " +
               Counted(result.beforeBytes, "octet") + " -> " + Dimensions(result.after) + ", " +
               Counted(result.afterBytes, "octet") + (result.format.empty() ? "" : ", " + result.format) +
               (result.quality >= 0 ? ", qualité " + std::to_string(result.quality) : "") +
               (result.note.empty() ? "" : ", " + result.note) + "\n" + result.report;
    case BatchStatus::Skipped:
        return photo + " : ignorée : " + PrintableText(result.message) + "\n";
    case BatchStatus::Planned:
        return photo + " -> " + PrintableText(job.output) + " : à convertir\n";
    case BatchStatus::Failed:
        break;
    }
    return photo + " : échec : " + PrintableText(result.message) + "\n";
}

std::string SummaryText(const BatchCounts& counts, bool dryRun) {
    const std::string done =
        dryRun ? std::to_string(counts.planned) + " à convertir" : Counted(counts.converted, "convertie");
    return done + ", " + Counted(counts.skipped, "ignorée") + ", " + std::to_string(counts.failed) +
           " en échec\n";
}

std::string ProgressText(int finished, int total, double seconds) {
    std::string text = "[" + std::to_string(finished) + "/" + std::to_string(total) + "]";
    if (finished > 0 && seconds > 0) {
        const double rate = finished / seconds;
        text += " " + OneDecimal(rate) +
                " photos/s, temps restant : " + Duration(std::llround((total - finished) / rate));
    }
    return text;
}

} // namespace varnelio
