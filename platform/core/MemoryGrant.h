#pragma once
// The memory this process's control groups let it and its group use (a container's --memory, a
// scheduler's limit), and what the process holds now: so that work sized for the machine keeps to
// what the process was granted, rather than being killed by the system when it goes past it.
//
//   if (const std::optional<std::int64_t> limit = ControlGroupMemoryLimit()) {
//       budget = std::min(budget, *limit - ResidentMemoryBytes());
//   }

#include <cstdint>
#include <optional>
#include <string>

namespace varnelio {

// The lowest limit over the process's group and those above it, in version 2's memory.max and
// version 1's memory.limit_in_bytes; nothing when none sets one. `root` as in ControlGroups.h,
// for tests.
std::optional<std::int64_t> ControlGroupMemoryLimit(const std::string& root = "");

// The process's resident memory now; 0 when the system does not say.
std::int64_t ResidentMemoryBytes();

} // namespace varnelio
