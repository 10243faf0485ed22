#include "platform/core/MemoryGrant.h"

#include <windows.h>

#include <psapi.h>

namespace varnelio {

// Windows has no control groups; a job object's memory limit is not read.
std::optional<std::int64_t> ControlGroupMemoryLimit(const std::string&) {
    return std::nullopt;
}

std::int64_t ResidentMemoryBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return 0;
    }
    return static_cast<std::int64_t>(counters.WorkingSetSize);
}

} // namespace varnelio
