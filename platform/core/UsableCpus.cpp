/*
 * Counts the processors the process may run on and lowers that to the smallest control group
 * quota, if there is one. Each group's files are parsed into a quota and a period, which become a
 * whole number of processors. A limit that cannot be read or parsed gives an empty value and so
 * lowers nothing. Nothing is kept between calls.
 */
#include "platform/core/UsableCpus.h"

#include "platform/core/ControlGroups.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <sched.h>
#include <string_view>
#include <thread>

namespace varnelio {

namespace {

// The whole text must be one number: "max" or a trailing character gives nothing, which Processors
// takes as no quota.
std::optional<std::int64_t> Number(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Processors for a quota of `quota` microseconds every `period`: none for no quota ("max", -1).
std::optional<int> Processors(std::optional<std::int64_t> quota, std::optional<std::int64_t> period) {
    if (!quota || !period || *quota <= 0 || *period <= 0) {
        return std::nullopt;
    }
    // Adding period - 1 rounds the division up: 250000 over 100000 gives 349999 / 100000, so 3.
    return static_cast<int>(std::max<std::int64_t>(1, (*quota + *period - 1) / *period));
}

// "150000 100000" or "max 100000".
std::optional<int> FromCpuMax(const std::string& folder) {
    const std::optional<std::string> line = ReadControlFile(folder + "/cpu.max");
    if (!line) {
        return std::nullopt;
    }
    const std::size_t space = line->find(' ');
    if (space == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view text = *line;
    return Processors(Number(text.substr(0, space)), Number(text.substr(space + 1)));
}

// Here quota and period lie in a file each; without either, the folder sets no limit.
std::optional<int> FromCfsQuota(const std::string& folder) {
    const auto read = [&](const char* name) -> std::optional<std::int64_t> {
        const std::optional<std::string> line = ReadControlFile(folder + "/" + name);
        return line ? Number(*line) : std::nullopt;
    };
    return Processors(read("cpu.cfs_quota_us"), read("cpu.cfs_period_us"));
}

// An empty candidate changes nothing, and the first real one replaces an empty `lowest`.
void Lower(std::optional<int>& lowest, std::optional<int> candidate) {
    if (candidate && (!lowest || *candidate < *lowest)) {
        lowest = candidate;
    }
}

} // namespace

int AffinityCpuCount() {
    // A mask for more processors than the system has is refused: grow it until it fits.
    for (int size = 1024; size <= (1 << 20); size *= 2) {
        cpu_set_t* mask = CPU_ALLOC(size);
        if (mask == nullptr) {
            break;
        }
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, mask);
        const bool read = ::sched_getaffinity(0, bytes, mask) == 0;
        const int count = read ? CPU_COUNT_S(bytes, mask) : 0;
        CPU_FREE(mask);
        if (read) {
            return std::max(count, 1);
        }
        // Only EINVAL can mean a mask too small; after another error a larger one would not help.
        if (errno != EINVAL) {
            break;
        }
    }
    // hardware_concurrency may return 0 when the count is unknown.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::optional<int> ControlGroupCpuQuota(const std::string& root) {
    std::optional<int> lowest;
    for (const std::string& folder : ControlGroupFolders("cpu", ControlGroupVersion::V2, root)) {
        Lower(lowest, FromCpuMax(folder));
    }
    // `lowest` carries over from the first loop, so the tightest limit of either version wins.
    for (const std::string& folder : ControlGroupFolders("cpu", ControlGroupVersion::V1, root)) {
        Lower(lowest, FromCfsQuota(folder));
    }
    return lowest;
}

int UsableCpuCount() {
    const int affinity = AffinityCpuCount();
    const std::optional<int> quota = ControlGroupCpuQuota();
    return quota ? std::min(affinity, *quota) : affinity;
}

} // namespace varnelio
