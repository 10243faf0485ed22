#include "cli/JsonResults.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace varnelio {

namespace {

using Json = nlohmann::ordered_json;

const char* StatusName(BatchStatus status) {
    switch (status) {
    case BatchStatus::Converted:
        return "converted";
    case BatchStatus::Skipped:
        return "skipped";
    case BatchStatus::Planned:
        return "planned";
    case BatchStatus::Failed:
        break;
    }
    return "failed";
}

void AddPath(Json& object, const std::string& key, const std::string& path) {
    object[key] = path;
    if (!IsValidUtf8(path)) {
        constexpr char kDigits[] = "0123456789abcdef";
        std::string hex;
        hex.reserve(path.size() * 2);
        for (const char c : path) {
            hex += kDigits[static_cast<unsigned char>(c) >> 4];
            hex += kDigits[static_cast<unsigned char>(c) & 15];
        }
        object[key + "_hex"] = hex;
    }
}

Json Picture(const TSize& size, std::int64_t bytes) {
    return Json{{"width", size.Width}, {"height", size.Height}, {"bytes", bytes}};
}

// To the microsecond: more digits would only be noise.
double Milliseconds(double milliseconds) {
    return std::round(milliseconds * 1000) / 1000;
}

std::string Line(const Json& object) {
    return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int length = 0;
        std::uint32_t point = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2;
            point = byte & 0x1F;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            length = 3;
            point = byte & 0x0F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
            point = byte & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(length) > text.size()) {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and points past U+10FFFF are not UTF-8.
        const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
        if (overlong || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
            return false;
        }
        i += static_cast<std::size_t>(length);
    }
    return true;
}

namespace {

// What a made version adds: its picture, format and quality, and what was left out.
void AddConverted(Json& object, const VersionResult& version, const BatchOptions& options) {
    object["after"] = Picture(version.after, version.afterBytes);
    object["format"] = options.format->name;
    object["quality"] = version.quality >= 0 ? version.quality : options.quality;
    if (version.distance >= 0) {
        object["distance"] = version.distance;
    }
    if (!version.note.empty()) {
        object["note"] = version.note;
    }
    if (version.notEnlarged) {
        object["not_enlarged"] = true;
    }
}

// A longer side as a number, a box as it is written ("1200x630").
Json SizeJson(const WebSize& size) {
    return size.IsBox() ? Json(size.Text()) : Json(size.longSide);
}

Json VersionJson(const VersionResult& version, const BatchOptions& options) {
    Json object{{"size", SizeJson(version.size)}};
    AddPath(object, "output", version.output);
    object["status"] = StatusName(version.status);
    if (version.status == BatchStatus::Converted) {
        AddConverted(object, version, options);
    } else {
        if (version.after.Width > 0) {
            object["after"] = Picture(version.after, version.afterBytes);
        }
        object["message"] = version.message;
        if (!version.libraryMessage.empty()) {
            object["library_message"] = version.libraryMessage;
        }
    }
    return object;
}

} // namespace

std::string PhotoJson(const BatchJob& job, const BatchResult& result, const BatchOptions& options) {
    Json object{{"type", "photo"}};
    AddPath(object, "input", job.photo);
    AddPath(object, "output", job.Output());
    object["status"] = StatusName(result.status);
    if (result.status == BatchStatus::Converted || !result.versions.empty()) {
        object["before"] = Picture(result.before, result.beforeBytes);
    }
    if (job.versions.size() == 1 && result.status == BatchStatus::Converted) {
        AddConverted(object, result.versions.front(), options);
    } else if (result.status != BatchStatus::Planned && result.status != BatchStatus::Converted) {
        object["message"] = result.message;
        if (!result.libraryMessage.empty()) {
            object["library_message"] = result.libraryMessage;
        }
    }
    if (job.versions.size() > 1 && !result.versions.empty()) {
        Json versions = Json::array();
        for (std::size_t i = 0; i < result.versions.size(); ++i) {
            versions.push_back(VersionJson(result.versions[i], options));
        }
        object["versions"] = std::move(versions);
    }
    if (options.srcset) {
        object["srcset"] = SrcsetValue(result);
    }
    object["milliseconds"] = Milliseconds(result.milliseconds);
    return Line(object);
}

std::string SummaryJson(const BatchCounts& counts, const BatchOptions& options, int jobs,
                        double milliseconds) {
    Json object{{"type", "summary"}};
    if (options.dryRun) {
        object["planned"] = counts.planned;
    } else {
        object["converted"] = counts.converted;
    }
    object["skipped"] = counts.skipped;
    object["failed"] = counts.failed;
    object["dry_run"] = options.dryRun;
    object["shard"] = Json{{"index", options.shard.index}, {"count", options.shard.count}};
    object["before"] = Json{{"bytes", counts.bytesBefore}};
    object["after"] = Json{{"bytes", counts.bytesAfter}};
    object["jobs"] = jobs;
    object["seconds"] = std::round(milliseconds * 1000) / 1e6;
    object["milliseconds"] = Milliseconds(milliseconds);
    return Line(object);
}

} // namespace varnelio
