// The batch keeps to what the process may use: its threads to the processors of its affinity mask
// (taskset) and of its control group's quota, its memory to its control group's limit. The groups
// are made below the test's own, where the system lets the test make one.

#include "pipeline/WebExport.h"
#include "platform/core/ControlGroups.h"
#include "platform/core/UsableCpus.h"
#include "tests/cli/BatchProcess.h"
#include "tests/cli/ScaleFixtures.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The processors the test itself may run on, in order.
std::vector<int> AllowedCpus() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof mask, &mask) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &mask)) {
                cpus.push_back(cpu);
            }
        }
    }
    return cpus;
}

// The "jobs" of a run's JSON summary: the threads its conversions have in all.
int SummaryJobs(const test::ProcessEnd& end) {
    const std::vector<json> lines = test::JsonLines(end.out);
    if (lines.empty() || lines.back()["type"] != "summary") {
        ADD_FAILURE() << "no summary: " << end.out << end.err;
        return -1;
    }
    return lines.back()["jobs"].get<int>();
}

// A control group made below the test's own for one controller, removed at the end; its
// processes are those run under Wrapper().
class TestGroup {
public:
    // `v2File`, `v1File`: a control file that the controller gives every group of that version,
    // which tells that it is handed down to the new one.
    TestGroup(const std::string& controller, const std::string& v2File, const std::string& v1File) {
        for (const ControlGroupVersion version : {ControlGroupVersion::V2, ControlGroupVersion::V1}) {
            const std::vector<std::string> folders = ControlGroupFolders(controller, version);
            if (folders.empty()) {
                continue;
            }
            const std::string folder = folders.front() + "/varnelio-test-" + std::to_string(::getpid());
            if (::mkdir(folder.c_str(), 0755) != 0) {
                why_ += folders.front() + ": " + std::strerror(errno) + "; ";
                continue;
            }
            if (fs::exists(folder + "/" + (version == ControlGroupVersion::V2 ? v2File : v1File))) {
                folder_ = folder;
                version_ = version;
                return;
            }
            ::rmdir(folder.c_str());
            why_ += folders.front() + " does not hand the " + controller + " controller down; ";
        }
        why_ = "no " + controller + " control group can be made here (" +
               (why_.empty() ? "none is mounted" : why_) + ")";
    }
    ~TestGroup() {
        if (!folder_.empty()) {
            ::rmdir(folder_.c_str());
        }
    }
    TestGroup(const TestGroup&) = delete;
    TestGroup& operator=(const TestGroup&) = delete;

    bool Made() const { return !folder_.empty(); }
    ControlGroupVersion Version() const { return version_; }
    const std::string& WhyNot() const { return why_; }

    bool Set(const std::string& file, const std::string& value) const {
        std::ofstream out(folder_ + "/" + file);
        out << value;
        out.flush();
        return static_cast<bool>(out);
    }

    // Runs the command given after it in the group.
    std::vector<std::string> Wrapper() const {
        return {"sh", "-c", "echo $$ > '" + folder_ + "/cgroup.procs' && exec \"$@\"", "sh"};
    }

private:
    std::string folder_;
    ControlGroupVersion version_ = ControlGroupVersion::V2;
    std::string why_;
};

class BatchResources : public ::testing::Test {
protected:
    void SetUp() override { WriteJpegFile(test::NoiseBitmap(40, 30, 1), dir_.File("a.jpg"), 90); }

    test::TempDir dir_;
};

TEST_F(BatchResources, TheDefaultJobsAreTheProcessorsOfTheAffinityMask) {
    if (std::system("taskset -V > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "taskset is not installed";
    }
    const std::vector<int> cpus = AllowedCpus();
    ASSERT_FALSE(cpus.empty());
    std::string list;
    for (std::size_t count = 1; count <= std::min<std::size_t>(cpus.size(), 3); ++count) {
        list += (list.empty() ? "" : ",") + std::to_string(cpus[count - 1]);
        const test::ProcessEnd end = test::RunBatchProcessUnder(
            {"taskset", "-c", list}, {"--json", "--dry-run", "a.jpg"}, dir_.Path());
        EXPECT_EQ(end.status, 0) << end.err;
        EXPECT_EQ(SummaryJobs(end), static_cast<int>(count)) << "taskset -c " << list;
    }
    const test::ProcessEnd given = test::RunBatchProcessUnder({"taskset", "-c", std::to_string(cpus[0])},
                                                              {"--json", "-j", "5", "a.jpg"}, dir_.Path());
    EXPECT_EQ(SummaryJobs(given), 5) << "-j as given";
}

TEST_F(BatchResources, TheDefaultJobsKeepToTheControlGroupsQuotaRoundedUp) {
    const TestGroup group("cpu", "cpu.max", "cpu.cfs_quota_us");
    if (!group.Made()) {
        GTEST_SKIP() << group.WhyNot();
    }
    const int affinity = AffinityCpuCount();
    for (const auto& [quota, cpus] : {std::pair{50000, 1}, std::pair{150000, 2}}) {
        ASSERT_TRUE(group.Version() == ControlGroupVersion::V2
                        ? group.Set("cpu.max", std::to_string(quota) + " 100000")
                        : group.Set("cpu.cfs_period_us", "100000") &&
                              group.Set("cpu.cfs_quota_us", std::to_string(quota)));
        const test::ProcessEnd end =
            test::RunBatchProcessUnder(group.Wrapper(), {"--json", "--dry-run", "a.jpg"}, dir_.Path());
        EXPECT_EQ(end.status, 0) << end.err;
        EXPECT_EQ(SummaryJobs(end), std::min(affinity, cpus)) << "a quota of " << quota << " µs a period";
    }
}

// A photo whose conversion cannot fit in what the group grants fails alone, in French, where it
// would otherwise have the system kill the whole run; one that fits is converted in the same group.
TEST_F(BatchResources, APhotoLargerThanTheControlGroupGrantsFailsAlone) {
    const TestGroup group("memory", "memory.max", "memory.limit_in_bytes");
    if (!group.Made()) {
        GTEST_SKIP() << group.WhyNot();
    }
    // Room for a web version at the default size with the default photo options' allowance for
    // camera data and profiles, beside what the process holds already (more under the
    // sanitizers); a 8000-pixel one is far beyond it.
    ASSERT_TRUE(group.Set(group.Version() == ControlGroupVersion::V2 ? "memory.max" : "memory.limit_in_bytes",
                          std::to_string(160 << 20)));

    const test::ProcessEnd large = test::RunBatchProcessUnder(
        group.Wrapper(), {"--json", "--format", "webp", "-s", "8000", "-o", "web", "a.jpg"}, dir_.Path());
    EXPECT_EQ(large.status, 1) << large.err;
    const std::vector<json> lines = test::JsonLines(large.out);
    ASSERT_EQ(lines.size(), 2u) << large.out << large.err;
    EXPECT_EQ(lines[0]["status"], "failed");
    const std::string message = lines[0]["message"];
    EXPECT_TRUE(message.starts_with("Photo trop grande pour la mémoire accordée au processus : sa conversion "
                                    "demanderait environ "))
        << message;
    EXPECT_TRUE(message.ends_with("(limite de son groupe de contrôle : 160 Mo)")) << message;
    EXPECT_FALSE(fs::exists(dir_.Path() / "web" / "a_web.webp"));

    const test::ProcessEnd small =
        test::RunBatchProcessUnder(group.Wrapper(), {"--json", "-o", "web", "a.jpg"}, dir_.Path());
    EXPECT_EQ(small.status, 0) << small.out << small.err;
    EXPECT_TRUE(fs::exists(dir_.Path() / "web" / "a_web.jpg"));
}

} // namespace
} // namespace varnelio
