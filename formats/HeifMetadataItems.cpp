#include "formats/HeifMetadataItems.h"

#include "pipeline/PhotoReader.h"

#include <algorithm>
#include <string_view>

namespace varnelio {

namespace {

// What libheif 1.19 makes pictures of, and its region annotations, which it reads apart: every
// other item is copied as metadata.
constexpr std::string_view kPictureTypes[] = {"hvc1", "av01", "grid", "tili", "iden", "iovl", "avc1",
                                              "unci", "vvc1", "jpeg", "j2k1", "mski", "rgan", "hvt1"};

bool IsPicture(const std::string& type) {
    return std::find(std::begin(kPictureTypes), std::end(kPictureTypes), type) != std::end(kPictureTypes);
}

BytePatch Patch(std::size_t at, const char (&text)[5]) {
    BytePatch patch;
    patch.at = at;
    std::copy_n(text, 4, patch.bytes.begin());
    return patch;
}

} // namespace

HeifMetadataItems PlanHeifMetadata(const HeifItems& items) {
    HeifMetadataItems plan;
    std::uint64_t kept = 0;
    for (const auto& [id, type] : items.types) {
        if (IsPicture(type)) {
            continue;
        }
        const auto data = items.dataBytes.find(id);
        const std::uint64_t bytes = data != items.dataBytes.end() ? data->second : 0;
        const auto entry = items.entries.find(id);
        // An item whose entry cannot be changed is read whatever it costs: counted as it is.
        if (kept + bytes <= static_cast<std::uint64_t>(kMaxMetadataBytes) || entry == items.entries.end()) {
            kept = std::min(kept + bytes, std::uint64_t{1} << 62);
            continue;
        }
        plan.forLibavif.push_back(Patch(entry->second.typeAt, "unrd"));
        plan.forLibheif.push_back(Patch(entry->second.boxAt + 4, "free"));
    }
    plan.keptBytes = static_cast<std::int64_t>(kept);
    return plan;
}

void ApplyPatches(std::span<std::uint8_t> bytes, std::span<const BytePatch> patches) {
    for (const BytePatch& patch : patches) {
        if (patch.at <= bytes.size() && bytes.size() - patch.at >= patch.bytes.size()) {
            std::copy(patch.bytes.begin(), patch.bytes.end(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(patch.at));
        }
    }
}

} // namespace varnelio
