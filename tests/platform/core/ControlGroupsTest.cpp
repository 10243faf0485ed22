// The limits of control groups as containers and schedulers lay them out, read from a copy of
// /proc and /sys made in a temporary folder. The real groups of this machine are tested by the
// batch's own tests (BatchResourcesTest.cpp).

#include "platform/core/ControlGroups.h"
#include "platform/core/MemoryGrant.h"
#include "platform/core/UsableCpus.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace varnelio {
namespace {

// One machine as the kernel would describe it, with the limits that should be read from it.
struct Layout {
    const char* name;
    const char* cgroup;    // /proc/self/cgroup
    std::string mountinfo; // /proc/self/mountinfo
    // Limit files by path relative to the temporary root. A key must not start with a slash:
    // joining an absolute path to the root would drop the root and write to the real system.
    std::map<std::string, std::string> files;
    // For both limits, nullopt means that no limit was found, which is not the same as a limit of
    // 0.
    std::optional<int> cpus;
    std::optional<std::int64_t> memory;
};

// Adds the two /proc texts to a copy of the layout's files, then writes them all, making the
// folders of each as needed. A layout with empty texts still gets both /proc files, with nothing
// in them.
void Lay(const test::TempDir& dir, const Layout& layout) {
    std::map<std::string, std::string> files = layout.files;
    files["proc/self/cgroup"] = layout.cgroup;
    files["proc/self/mountinfo"] = layout.mountinfo;
    for (const auto& [path, text] : files) {
        std::filesystem::create_directories((dir.Path() / path).parent_path());
        std::ofstream(dir.Path() / path) << text;
    }
}

// The plain tmpfs on which version 1 controllers are mounted; its id, 36, is the parent id in the
// lines added to it. It ends in a newline so that those lines can follow directly.
const std::string kTmpfs = "36 27 0:32 / /sys/fs/cgroup ro,relatime - tmpfs tmpfs ro,mode=755\n";

TEST(ControlGroups, LimitsAreTheLowestOverTheGroupAndThoseAboveIt) {
    // A quota is quota over period, rounded up: 150000 / 100000 gives 2 CPUs and 50000 / 100000
    // gives 1. In the Docker case the mount's root equals the group's path, so the files lie at
    // the mount point itself. In the next one, \040 is mountinfo's octal escape for a space, hence
    // the folder "mem ory"; the group's own huge value gives way to the 4294967296 two levels up,
    // past a level with no file. In the case after it, /elsewhere is not under /docker/f00d, so
    // the quota of 50000 found there must not be applied.
    const Layout layouts[] = {
        {"version 2, the parent's quota rounded up, the group's memory",
         "0::/batch.slice/job-7\n",
         "25 1 0:23 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw,nsdelegate\n",
         {{"sys/fs/cgroup/batch.slice/job-7/cpu.max", "max 100000\n"},
          {"sys/fs/cgroup/batch.slice/cpu.max", "150000 100000\n"},
          {"sys/fs/cgroup/batch.slice/job-7/memory.max", "536870912\n"},
          {"sys/fs/cgroup/batch.slice/memory.max", "max\n"}},
         2,
         std::int64_t{536870912}},
        {"version 2 in a container: its own group is the top of what it sees",
         "0::/\n",
         "612 600 0:40 / /sys/fs/cgroup ro,nosuid - cgroup2 cgroup rw\n",
         {{"sys/fs/cgroup/cpu.max", "200000 100000\n"}, {"sys/fs/cgroup/memory.max", "2147483648\n"}},
         2,
         std::int64_t{2147483648}},
        {"version 2 with neither set",
         "0::/user.slice\n",
         "25 1 0:23 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {{"sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"},
          {"sys/fs/cgroup/user.slice/memory.max", "max\n"}},
         std::nullopt,
         std::nullopt},
        {"version 1, controllers mounted together and a group mounted as the top (Docker)",
         "12:memory:/docker/f00d\n4:cpu,cpuacct:/docker/f00d\n0::/\n",
         (kTmpfs + "40 36 0:35 /docker/f00d /sys/fs/cgroup/cpu,cpuacct ro - cgroup cgroup rw,cpu,cpuacct\n"
                   "41 36 0:36 /docker/f00d /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n"),
         {{"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "50000\n"},
          {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", "268435456\n"}},
         1,
         std::int64_t{268435456}},
        {"version 1 from the hierarchy's top: the parent's memory, no quota (-1), no limit as a page count",
         "3:memory:/slurm/uid_0/job_12\n2:cpu:/slurm/uid_0/job_12\n",
         (kTmpfs + "40 36 0:35 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
                   "41 36 0:36 / /sys/fs/cgroup/mem\\040ory rw - cgroup cgroup rw,memory\n"),
         {{"sys/fs/cgroup/cpu/slurm/uid_0/job_12/cpu.cfs_quota_us", "-1\n"},
          {"sys/fs/cgroup/cpu/slurm/uid_0/job_12/cpu.cfs_period_us", "100000\n"},
          {"sys/fs/cgroup/mem ory/slurm/uid_0/job_12/memory.limit_in_bytes", "9223372036854771712\n"},
          {"sys/fs/cgroup/mem ory/slurm/memory.limit_in_bytes", "4294967296\n"}},
         std::nullopt,
         std::int64_t{4294967296}},
        {"a group outside what is mounted, and a hierarchy that is not mounted",
         "4:cpu:/elsewhere\n3:memory:/\n",
         (kTmpfs + "40 36 0:35 /docker/f00d /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"),
         {{"sys/fs/cgroup/cpu/cpu.cfs_quota_us", "50000\n"},
          {"sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
         std::nullopt,
         std::nullopt},
        {"no control groups at all", "", "", {}, std::nullopt, std::nullopt},
    };
    for (const Layout& layout : layouts) {
        // A new folder for each layout, so that no limit file of the one before can be read.
        const test::TempDir dir;
        Lay(dir, layout);
        const std::string root = dir.Path().string();
        EXPECT_EQ(ControlGroupCpuQuota(root), layout.cpus) << layout.name;
        EXPECT_EQ(ControlGroupMemoryLimit(root), layout.memory) << layout.name;
    }
}

TEST(ControlGroups, FoldersGoFromTheGroupUpToTheMountedTop) {
    const test::TempDir dir;
    // The mount shows the hierarchy from /a down, so /a/b/c is /b/c below the mount point and the
    // walk stops at /a. No limit files or group folders are laid, so the list comes from the two
    // /proc texts alone.
    Lay(dir, {"", "0::/a/b/c\n", "25 1 0:23 /a /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n", {}, {}, {}});
    const std::string top = dir.Path().string() + "/sys/fs/cgroup";
    EXPECT_EQ(ControlGroupFolders("cpu", ControlGroupVersion::V2, dir.Path().string()),
              (std::vector<std::string>{top + "/b/c", top + "/b", top}));
    // The "0::" line names no version 1 controller and the sole mount is cgroup2, so there is
    // nothing to list.
    EXPECT_TRUE(ControlGroupFolders("cpu", ControlGroupVersion::V1, dir.Path().string()).empty());
}

// This reads the machine that runs the test, whose CPU count is not known here, so bounds are
// checked instead of exact numbers.
TEST(UsableCpus, TheCountIsAtLeastOneAndWithinTheAffinityMask) {
    EXPECT_GE(AffinityCpuCount(), 1);
    EXPECT_GE(UsableCpuCount(), 1);
    EXPECT_LE(UsableCpuCount(), AffinityCpuCount());
}

} // namespace
} // namespace varnelio
