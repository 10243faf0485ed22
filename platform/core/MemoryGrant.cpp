/*
 * Finds the tightest memory limit over the process's control groups by reading one limit file per
 * folder and keeping the smallest usable number. Separately, it reads the resident size from
 * /proc/self/statm.
 */
#include "platform/core/MemoryGrant.h"

#include "platform/core/ControlGroups.h"

#include <charconv>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace varnelio {

namespace {

// Version 1 writes "no limit" as the largest page count it holds (9223372036854771712 with 4 KiB
// pages); nothing real comes near 2^62 bytes.
constexpr std::int64_t kNoLimit = std::int64_t{1} << 62;

std::optional<std::int64_t> Limit(const std::string& path) {
    const std::optional<std::string> line = ReadControlFile(path);
    if (!line) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(line->data(), line->data() + line->size(), value);
    // The whole line must be a number: "max" fails to parse, and trailing characters leave end
    // short of the line's end.
    if (error != std::errc() || end != line->data() + line->size() || value < 0 || value >= kNoLimit) {
        return std::nullopt; // "max", or no limit
    }
    return value;
}

// An empty candidate changes nothing: after 8 GiB, none and 2 GiB, lowest holds 2 GiB.
void Lower(std::optional<std::int64_t>& lowest, std::optional<std::int64_t> candidate) {
    if (candidate && (!lowest || *candidate < *lowest)) {
        lowest = candidate;
    }
}

} // namespace

std::optional<std::int64_t> ControlGroupMemoryLimit(const std::string& root) {
    std::optional<std::int64_t> lowest;
    for (const std::string& folder : ControlGroupFolders("memory", ControlGroupVersion::V2, root)) {
        Lower(lowest, Limit(folder + "/memory.max"));
    }
    // Both versions feed the same minimum, so whichever hierarchy holds the tighter limit decides.
    for (const std::string& folder : ControlGroupFolders("memory", ControlGroupVersion::V1, root)) {
        Lower(lowest, Limit(folder + "/memory.limit_in_bytes"));
    }
    return lowest;
}

std::int64_t ResidentMemoryBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    if (!(statm >> size >> resident)) {
        return 0;
    }
    // statm counts pages: 25600 resident pages of 4096 bytes give 104857600 bytes.
    return resident * ::sysconf(_SC_PAGESIZE);
}

} // namespace varnelio
