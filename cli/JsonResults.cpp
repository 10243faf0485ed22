/*
 * Turns the results of a run into lines of JSON, one for a photo and one for the summary.
 * PhotoJson puts the details of a photo with a single version straight into its object; with
 * several versions, VersionJson writes one object for each and they go into an array. AddConverted
 * serves both cases, so a made version has the same keys wherever it appears. Nested objects are
 * written to text first, then inserted with Json.
 */
#include "cli/JsonResults.h"

#include <cmath>
#include <string>
#include <vector>

namespace varnelio {

namespace {

const char* StatusName(BatchStatus status) {
    switch (status) {
    case BatchStatus::Converted:
        return "converted";
    case BatchStatus::Skipped:
        return "skipped";
    case BatchStatus::Planned:
        return "planned";
    // Leaves the switch for the return below, which also gives "failed" for a value outside the
    // enumeration.
    case BatchStatus::Failed:
        break;
    }
    return "failed";
}

void AddPath(JsonObject& object, const std::string& key, const std::string& path) {
    object.Text(key, path);
    // The text above has lost the exact bytes, so they are added in hexadecimal, two digits a
    // byte: an "output" holding the lone byte 0xE9 gains "output_hex" with "e9".
    if (!IsValidUtf8(path)) {
        constexpr char kDigits[] = "0123456789abcdef";
        std::string hex;
        hex.reserve(path.size() * 2);
        for (const char c : path) {
            hex += kDigits[static_cast<unsigned char>(c) >> 4];
            hex += kDigits[static_cast<unsigned char>(c) & 15];
        }
        object.Text(key + "_hex", hex);
    }
}

std::string Picture(const TSize& size, std::int64_t bytes) {
    return JsonObject()
        .Number("width", size.Width)
        .Number("height", size.Height)
        .Number("bytes", bytes)
        .Written();
}

// To the microsecond: more digits would only be noise.
double Milliseconds(double milliseconds) {
    // For example, 12.34567 becomes 12345.67, is rounded to 12346 and comes back as 12.346.
    return std::round(milliseconds * 1000) / 1000;
}

// What a made version adds: its picture, format and quality, and what was left out.
void AddConverted(JsonObject& object, const VersionResult& version, const BatchOptions& options) {
    object.Json("after", Picture(version.after, version.afterBytes));
    object.Text("format", options.format->name);
    // A negative quality means that the version carries none of its own, so the one from the
    // options is given. A quality of 0 counts as a real value.
    object.Number("quality", version.quality >= 0 ? version.quality : options.quality);
    // A negative distance means there is none to report, and the key is left out.
    if (version.distance >= 0) {
        object.Decimal("distance", version.distance);
    }
    if (!version.note.empty()) {
        object.Text("note", version.note);
    }
    if (version.notEnlarged) {
        object.Boolean("not_enlarged", true);
    }
}

std::string VersionJson(const VersionResult& version, const BatchOptions& options) {
    JsonObject object;
    // A longer side as a number, a box as it is written ("1200x630").
    if (version.size.IsBox()) {
        object.Text("size", version.size.Text());
    } else {
        object.Number("size", version.size.longSide);
    }
    AddPath(object, "output", version.output);
    object.Text("status", StatusName(version.status));
    if (version.status == BatchStatus::Converted) {
        AddConverted(object, version, options);
    } else {
        // A version that was not converted gets "after" only when its result holds a picture size.
        if (version.after.Width > 0) {
            object.Json("after", Picture(version.after, version.afterBytes));
        }
        object.Text("message", version.message);
        if (!version.libraryMessage.empty()) {
            object.Text("library_message", version.libraryMessage);
        }
    }
    return object.Written();
}

} // namespace

std::string PhotoJson(const BatchJob& job, const BatchResult& result, const BatchOptions& options) {
    JsonObject object;
    object.Text("type", "photo");
    AddPath(object, "input", job.photo);
    AddPath(object, "output", job.Output());
    object.Text("status", StatusName(result.status));
    // A photo that was not converted and has no version results gets no "before" at all, rather
    // than zeros.
    if (result.status == BatchStatus::Converted || !result.versions.empty()) {
        object.Json("before", Picture(result.before, result.beforeBytes));
    }
    // The test counts the job's versions but front() reads the result's, so a converted result
    // must hold at least one version.
    if (job.versions.size() == 1 && result.status == BatchStatus::Converted) {
        AddConverted(object, result.versions.front(), options);
    } else if (result.status != BatchStatus::Planned && result.status != BatchStatus::Converted) {
        // Reached by skipped and failed photos. A planned photo has no message, and a converted
        // one with several sizes gives its details under "versions".
        object.Text("message", result.message);
        if (!result.libraryMessage.empty()) {
            object.Text("library_message", result.libraryMessage);
        }
    }
    // With a single size the array is left out even on failure: the photo's own status and message
    // already say it.
    if (job.versions.size() > 1 && !result.versions.empty()) {
        std::vector<std::string> versions;
        versions.reserve(result.versions.size());
        for (const VersionResult& version : result.versions) {
            versions.push_back(VersionJson(version, options));
        }
        object.Json("versions", JsonArray(versions));
    }
    if (options.srcset) {
        object.Text("srcset", SrcsetValue(result));
    }
    object.Decimal("milliseconds", Milliseconds(result.milliseconds));
    return object.Line();
}

std::string SummaryJson(const BatchCounts& counts, const BatchOptions& options, int jobs,
                        double milliseconds) {
    JsonObject object;
    object.Text("type", "summary");
    // The line has either "planned" or "converted", never both, so a reader of the summary must
    // look at "dry_run" or accept either key.
    if (options.dryRun) {
        object.Number("planned", counts.planned);
    } else {
        object.Number("converted", counts.converted);
    }
    object.Number("skipped", counts.skipped);
    object.Number("failed", counts.failed);
    object.Boolean("dry_run", options.dryRun);
    object.Json(
        "shard",
        JsonObject().Number("index", options.shard.index).Number("count", options.shard.count).Written());
    object.Json("before", JsonObject().Number("bytes", counts.bytesBefore).Written());
    object.Json("after", JsonObject().Number("bytes", counts.bytesAfter).Written());
    object.Number("jobs", jobs);
    // Rounded to whole microseconds before the division: 1234.5678 ms gives 1234568, so 1.234568
    // seconds, which agrees with the 1234.568 written as milliseconds.
    object.Decimal("seconds", std::round(milliseconds * 1000) / 1e6);
    object.Decimal("milliseconds", Milliseconds(milliseconds));
    return object.Line();
}

} // namespace varnelio
