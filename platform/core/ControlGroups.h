#pragma once
// The control groups (cgroups) that hold this process, as a container or a scheduler set them:
// where to read the limits they put on it.
//
//   for (const std::string& folder : ControlGroupFolders("cpu")) {
//       ReadControlFile(folder + "/cpu.max");   // the process's own group first, then each above it
//   }
//
// Version 2 groups are one hierarchy for every controller; version 1 gives each controller (or a
// few together, "cpu,cpuacct") a hierarchy of its own. A limit set on any group above the
// process's own holds too, so each folder up to the top of the hierarchy as it is mounted here
// counts (a container sees its own group as the top).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelio {

enum class ControlGroupVersion { V1, V2 };

// The folders of the process's group in the hierarchy that has `controller` ("cpu", "memory"):
// version 2's unified one when `version` is V2, version 1's of that controller when V1. Empty when
// there is no such hierarchy, or the process's group is not under its mount. `root` stands before
// every path read (/proc/self/cgroup, /proc/self/mountinfo and the mount points), for tests.
std::vector<std::string> ControlGroupFolders(std::string_view controller, ControlGroupVersion version,
                                             const std::string& root = "");

// The first line of a control file without its line feed; nothing when it cannot be read.
std::optional<std::string> ReadControlFile(const std::string& path);

} // namespace varnelio
