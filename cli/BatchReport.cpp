/*
 * Turns the outcome of a batch into French text: the lines for a photo, its srcset line, the
 * closing summary and the progress line. The text functions return strings and leave the writing
 * to the caller. A photo's result goes two ways: ResultText and SrcsetText word it at once, while
 * BatchCounts::Add folds it into the totals that SummaryText words at the end. File names and
 * messages pass through PrintableText on their way into a result line, and file names through
 * UrlPath on their way into a srcset.
 */
#include "cli/BatchReport.h"

#include "cli/PrintableText.h"
#include "platform/core/FilePaths.h"

#include <cctype>
#include <cmath>
#include <filesystem>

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
    // Pads the smaller unit: 3725 seconds are 62 whole minutes, 62 % 60 leaves 2, and the text is
    // "1 h 02 min".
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
    // Rounding comes before the split so that a carry reaches the whole part: 9.96 becomes 100
    // tenths, then "10,0".
    const long long tenths = std::llround(value * 10);
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

// Two decimals, with a comma.
std::string TwoDecimals(double value) {
    const long long hundredths = std::llround(value * 100);
    const std::string cents = std::to_string(hundredths % 100);
    // The remainder loses its leading zero as a number: 1.05 gives 105 hundredths, whose "5" must
    // be padded to read "1,05" and not "1,5".
    return std::to_string(hundredths / 100) + "," + (cents.size() < 2 ? "0" : "") + cents;
}

} // namespace

namespace {

std::string VersionText(const std::string& photo, const BatchResult& result, const VersionResult& version) {
    switch (version.status) {
    case BatchStatus::Converted:
        // A negative quality or distance leaves its part out. The version's report follows the
        // line feed, so it must bring its own line ending.
        return photo + " -> " + PrintableText(version.output) + " : " + Dimensions(result.before) + ", " +
               Counted(result.beforeBytes, "octet") + " -> " + Dimensions(version.after) + ", " +
               Counted(version.afterBytes, "octet") + (result.format.empty() ? "" : ", " + result.format) +
               (version.quality >= 0 ? ", qualité " + std::to_string(version.quality) : "") +
               (version.distance >= 0 ? ", distance " + TwoDecimals(version.distance) : "") +
               (version.notEnlarged ? ", non agrandie" : "") +
               (version.note.empty() ? "" : ", " + version.note) + "\n" + version.report;
    case BatchStatus::Skipped:
        return photo + " : ignorée : " + PrintableText(version.message) + "\n";
    default:
        return photo + " -> " + PrintableText(version.output) +
               " : échec : " + PrintableText(version.message) + "\n";
    }
}

// A name in a URL: every byte but the unreserved ones and "/" percent-encoded, so that spaces and
// commas cannot split the list.
std::string UrlPath(std::string_view name) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string url;
    for (const char c : name) {
        // A plain char may be negative, which isalnum does not accept and which would give a wrong
        // index into kDigits. The UTF-8 bytes of "é", C3 and A9, become "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            url += c;
        } else {
            url += '%';
            url += kDigits[byte >> 4];
            url += kDigits[byte & 15];
        }
    }
    return url;
}

} // namespace

std::string ResultText(const BatchJob& job, const BatchResult& result) {
    const std::string photo = PrintableText(job.photo);
    // A planned result carries no versions of its own, so the lines come from the job's.
    if (result.status == BatchStatus::Planned) {
        std::string text;
        for (const PlannedVersion& version : job.versions) {
            text += photo + " -> " + PrintableText(version.output) +
                    (version.present ? " : déjà là\n" : " : à convertir\n");
        }
        return text;
    }
    // A photo read and converted, or of several sizes: a line for each version.
    if (result.status == BatchStatus::Converted || (job.versions.size() > 1 && !result.versions.empty())) {
        // This also serves a photo of several sizes whose overall status is a failure: the
        // versions that did succeed still get their lines.
        std::string text;
        for (const VersionResult& version : result.versions) {
            text += VersionText(photo, result, version);
        }
        return text;
    }
    // From here on there is one line for the whole photo, worded from the result's own message: it
    // had a single size, or no version was recorded.
    if (result.status == BatchStatus::Skipped) {
        return photo + " : ignorée : " + PrintableText(result.message) + "\n";
    }
    return photo + " : échec : " + PrintableText(result.message) + "\n";
}

std::string SrcsetValue(const BatchResult& result) {
    std::string value;
    for (const VersionResult& version : result.versions) {
        // A skipped version still counts when its width is known, as a page can use a file that
        // was already there.
        if (!version.size.IsBox() && version.status != BatchStatus::Failed && version.after.Width > 0) {
            value += (value.empty() ? "" : ", ") + UrlPath(PathOf(version.output).filename().string()) + " " +
                     std::to_string(version.after.Width) + "w";
        }
    }
    return value;
}

std::string SrcsetText(const BatchResult& result) {
    const std::string value = SrcsetValue(result);
    return value.empty() ? "" : "srcset=\"" + value + "\"\n";
}

void BatchCounts::Add(const BatchResult& result) {
    // Each comparison adds 0 or 1, so a photo counts once, under its overall status, however many
    // versions it has.
    converted += result.status == BatchStatus::Converted;
    skipped += result.status == BatchStatus::Skipped;
    failed += result.status == BatchStatus::Failed;
    planned += result.status == BatchStatus::Planned;
    // Bytes are summed for converted photos only, so both totals cover the same photos.
    if (result.status != BatchStatus::Converted) {
        return;
    }
    bytesBefore += result.beforeBytes;
    for (const VersionResult& version : result.versions) {
        if (version.status == BatchStatus::Converted) {
            bytesAfter += version.afterBytes;
        }
    }
}

std::string SummaryText(const BatchCounts& counts, bool dryRun) {
    const std::string done =
        dryRun ? std::to_string(counts.planned) + " à convertir" : Counted(counts.converted, "convertie");
    return done + ", " + Counted(counts.skipped, "ignorée") + ", " + std::to_string(counts.failed) +
           " en échec\n";
}

std::string ProgressText(int finished, int total, double seconds, bool totalKnown) {
    std::string text = "[" + std::to_string(finished) + "/" + std::to_string(total) +
                       (totalKnown ? "]" : ", liste en cours]");
    // Both guards keep the rate finite and above zero, since the time left divides by it. With 3
    // of 12 done in 1.2 s, the rate is 2.5 and 9 / 2.5 = 3.6 rounds to "4 s".
    if (finished > 0 && seconds > 0) {
        const double rate = finished / seconds;
        text += " " + OneDecimal(rate) + " photos/s";
        if (totalKnown) {
            text += ", temps restant : " + Duration(std::llround((total - finished) / rate));
        }
    }
    return text;
}

} // namespace varnelio
