/*
 * Finds the folders that hold this process's limits by joining two proc files: one names its group
 * in the wanted hierarchy, the other tells where that hierarchy is mounted and from which part.
 * The group's path is made relative to that part, added to the mount point, then shortened a
 * component at a time. A file that cannot be read counts as empty text, which leads to an empty
 * list.
 */
#include "platform/core/ControlGroups.h"

#include <fstream>
#include <sstream>

namespace varnelio {

namespace {

// The parts are views into `text`, which must outlive them. An empty text gives one empty part,
// and a trailing separator a last empty one.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

bool Contains(const std::vector<std::string_view>& items, std::string_view item) {
    for (const std::string_view candidate : items) {
        if (candidate == item) {
            return true;
        }
    }
    return false;
}

// Mount points and roots write a space, a tab, a line feed and a backslash as octal escapes.
std::string Unescaped(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Needs three octal digits after the backslash; anything else is copied as it stands.
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                text += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

// Streams to the end instead of asking for the size, which proc files report as 0.
std::string ReadWhole(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The process's group path in the hierarchy, from /proc/self/cgroup
// ("4:memory:/docker/1f2e...", "0::/user.slice/...").
std::optional<std::string> GroupPath(const std::string& cgroups, std::string_view controller,
                                     ControlGroupVersion version) {
    for (const std::string_view line : Split(cgroups, '\n')) {
        const std::size_t first = line.find(':');
        // Only the first two colons separate fields; the path after them may hold others.
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) {
            continue;
        }
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const bool unified = line.substr(0, first) == "0" && controllers.empty();
        // Whole names are compared, so "cpu" is found in "cpu,cpuacct" but not in "cpuset".
        if (version == ControlGroupVersion::V2 ? unified
                                               : !unified && Contains(Split(controllers, ','), controller)) {
            return std::string(line.substr(second + 1));
        }
    }
    return std::nullopt;
}

struct Mount {
    std::string root;  // the part of the hierarchy mounted there
    std::string point; // where
};

// From /proc/self/mountinfo: "36 27 0:32 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu".
std::optional<Mount> HierarchyMount(const std::string& mounts, std::string_view controller,
                                    ControlGroupVersion version) {
    for (const std::string_view line : Split(mounts, '\n')) {
        const std::vector<std::string_view> fields = Split(line, ' ');
        // Optional fields may stand before the dash, so the type and options are counted from it.
        // In the example above the dash is field 6, the type 7 and the options 9.
        std::size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-") {
            ++dash;
        }
        if (dash + 3 >= fields.size()) {
            continue;
        }
        const std::string_view type = fields[dash + 1];
        const bool wanted = version == ControlGroupVersion::V2
                                ? type == "cgroup2"
                                : type == "cgroup" && Contains(Split(fields[dash + 3], ','), controller);
        if (wanted) {
            // Decoded only after the split, or an escaped space would cut the field in two.
            return Mount{Unescaped(fields[3]), Unescaped(fields[4])};
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> ControlGroupFolders(std::string_view controller, ControlGroupVersion version,
                                             const std::string& root) {
    const std::optional<std::string> group =
        GroupPath(ReadWhole(root + "/proc/self/cgroup"), controller, version);
    const std::optional<Mount> mount =
        group ? HierarchyMount(ReadWhole(root + "/proc/self/mountinfo"), controller, version) : std::nullopt;
    if (!mount) {
        return {};
    }
    // The group's path below the mounted part: "/docker/1f2e" mounted from "/docker/1f2e" is the
    // mount point itself.
    std::string below;
    if (mount->root == "/") {
        // Adding "/" would list the mount point twice, once with a trailing slash.
        below = *group == "/" ? "" : *group;
    } else if (*group == mount->root) {
        below = "";
    } else if (group->starts_with(mount->root + "/")) {
        // The slash in the test keeps "/docker/1f" from passing for a parent of "/docker/1f2e".
        below = group->substr(mount->root.size());
    } else {
        return {};
    }
    std::vector<std::string> folders;
    const std::string top = root + mount->point;
    // With "/a/b" below the mount point, lists that folder, then "/a", then the mount point, where
    // the length test stops the loop.
    for (std::string folder = top + below;; folder.erase(folder.find_last_of('/'))) {
        folders.push_back(folder);
        if (folder.size() <= top.size()) {
            break;
        }
    }
    return folders;
}

std::optional<std::string> ReadControlFile(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    // An empty file also gives nothing, while a blank first line gives an empty string.
    if (!file || !std::getline(file, line)) {
        return std::nullopt;
    }
    return line;
}

} // namespace varnelio
