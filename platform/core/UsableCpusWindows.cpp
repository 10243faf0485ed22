#include "platform/core/UsableCpus.h"

#include <windows.h>

#include <bitset>

namespace varnelio {

int AffinityCpuCount() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return static_cast<int>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
    }
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

// Windows has no control groups; a job object's rate limit is not read.
std::optional<int> ControlGroupCpuQuota(const std::string&) {
    return std::nullopt;
}

int UsableCpuCount() {
    return AffinityCpuCount();
}

} // namespace varnelio
