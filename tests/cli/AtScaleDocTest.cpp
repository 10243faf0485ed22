// The commands of docs/at-scale.md, run as written on a small library: GNU parallel on this
// machine and across "machines" (two names for an sshd the test starts on a loopback port), the
// Slurm script as a job array of a one-node Slurm the test starts, and the Kubernetes Job's
// command for each index (its manifest checked against the Kubernetes API's own models). Each
// must leave exactly the single run's web versions, and name every photo in exactly one shard's
// JSON, that shard's own. Where a daemon cannot start here, the test says why and skips.

#include "cli/BatchShard.h"
#include "tests/cli/ScaleFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <pwd.h>
#include <regex>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct CodeBlock {
    std::string language;
    std::string text;
};

std::vector<CodeBlock> CodeBlocks(const fs::path& markdown) {
    std::ifstream file(markdown);
    std::vector<CodeBlock> blocks;
    std::string line;
    bool inside = false;
    while (std::getline(file, line)) {
        if (line.starts_with("```")) {
            if (!inside) {
                blocks.push_back({line.substr(3), ""});
            }
            inside = !inside;
        } else if (inside) {
            blocks.back().text += line + "\n";
        }
    }
    return blocks;
}

// The one block of the page that holds `mark`.
std::string BlockWith(const std::string& mark) {
    std::string found;
    for (const CodeBlock& block : CodeBlocks(VARNELIO_AT_SCALE_DOC)) {
        if (block.text.find(mark) != std::string::npos) {
            EXPECT_TRUE(found.empty()) << "two blocks hold " << mark;
            found = block.text;
        }
    }
    EXPECT_FALSE(found.empty()) << "no block holds " << mark;
    return found;
}

class AtScaleDoc : public ::testing::Test {
protected:
    void SetUp() override {
        photos_ = test::MakePhotoLibrary(dir_.Path() / "photos");
        fs::create_directories(dir_.Path() / "home");
        // The single run, the reference every form must give.
        EXPECT_EQ(Shell(std::string(VARNELIO_BATCH_EXE) + " -r -o reference photos > /dev/null 2>&1"), 1);
    }

    // Runs a script in the library's folder with sh, the built varnelio-batch first on the PATH;
    // its exit status.
    int Shell(const std::string& script, const std::string& environment = "") {
        const fs::path file = dir_.Path() / "home" / "script.sh";
        std::ofstream(file) << script;
        const std::string command = "cd '" + dir_.Path().string() + "' && env HOME='" +
                                    (dir_.Path() / "home").string() + "' PATH='" +
                                    fs::path(VARNELIO_BATCH_EXE).parent_path().string() + ":" +
                                    std::getenv("PATH") + "' " + environment + " sh '" + file.string() +
                                    "' 2> '" + (dir_.Path() / "home" / "stderr").string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The web versions are the single run's, and each photo is in exactly one shard's JSON.
    void ExpectTheSingleRunsResults(const fs::path& web, const std::vector<fs::path>& jsonFiles, int shards,
                                    const std::string& prefix) {
        EXPECT_EQ(test::FilesUnder(web), test::FilesUnder(dir_.Path() / "reference"));
        std::multiset<std::string> named;
        int summaries = 0;
        for (const fs::path& file : jsonFiles) {
            std::ifstream in(file);
            std::ostringstream text;
            text << in.rdbuf();
            for (const json& line : test::JsonLines(text.str())) {
                if (line["type"] == "photo") {
                    named.insert(line["input"].get<std::string>());
                } else {
                    EXPECT_EQ(line["shard"]["count"], shards);
                    ++summaries;
                }
            }
        }
        std::multiset<std::string> expected;
        for (const std::string& photo : photos_) {
            expected.insert(prefix + photo);
        }
        EXPECT_EQ(named, expected);
        EXPECT_EQ(summaries, shards);
    }

    test::TempDir dir_;
    std::vector<std::string> photos_;
};

bool HaveParallel() {
    return std::system("parallel --version > /dev/null 2>&1") == 0;
}

// A loopback port no one listens on now.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

// Daemons started by one of the scripts of engines/ in a folder of their own, stopped at the end.
class Engine {
public:
    Engine(const std::string& script, const std::vector<std::string>& arguments)
        : script_(std::string(VARNELIO_ENGINES_DIR) + "/" + script) {
        std::string command = "sh '" + script_ + "' start '" + dir_.Path().string() + "'";
        for (const std::string& argument : arguments) {
            command += " '" + argument + "'";
        }
        command += " > '" + dir_.File("why") + "' 2>&1";
        const int status = std::system(command.c_str());
        started_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::ifstream why(dir_.File("why"));
        std::getline(why, why_, '\0');
        if (!started_ && !(WIFEXITED(status) && WEXITSTATUS(status) == 77)) {
            ADD_FAILURE() << script << " failed: " << why_;
        }
    }
    ~Engine() {
        const std::string command =
            "sh '" + script_ + "' stop '" + dir_.Path().string() + "' > /dev/null 2>&1";
        std::system(command.c_str());
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool Started() const { return started_; }
    const std::string& WhyNot() const { return why_; }
    std::string File(const std::string& name) const { return dir_.File(name); }

private:
    std::string script_;
    test::TempDir dir_;
    bool started_ = false;
    std::string why_;
};

// Each shard's file names its own photos only: those whose path below photos/ hashes to it, or
// that go with such a photo (double.jpg with double.bmp).
void ExpectEachShardsOwnPhotos(const std::vector<fs::path>& files, int shards) {
    for (std::size_t k = 0; k < files.size(); ++k) {
        std::ifstream in(files[k]);
        std::ostringstream text;
        text << in.rdbuf();
        for (const json& line : test::JsonLines(text.str())) {
            if (line["type"] == "summary") {
                EXPECT_EQ(line["shard"]["index"], k + 1) << files[k];
                continue;
            }
            std::string key = line["input"].get<std::string>().substr(std::string("photos/").size());
            if (key == "2020/double.jpg") {
                key = "2020/double.bmp";
            }
            EXPECT_EQ(ShareOf(key, shards), static_cast<int>(k) + 1) << key << " in " << files[k];
        }
    }
}

TEST_F(AtScaleDoc, GnuParallelOnOneMachine) {
    if (!HaveParallel()) {
        GTEST_SKIP() << "GNU parallel is not installed";
    }
    const std::string command = BlockWith("parallel -j 4");
    EXPECT_EQ(Shell(command), 1) << "one shard holds the broken photo";
    ExpectTheSingleRunsResults(dir_.Path() / "web", {dir_.Path() / "results.jsonl"}, 4, "photos/");
}

// The machines share the volume of the library's folder, where each runs the command.
TEST_F(AtScaleDoc, GnuParallelAcrossMachines) {
    if (!HaveParallel()) {
        GTEST_SKIP() << "GNU parallel is not installed";
    }
    const Engine sshd("loopback-sshd.sh", {std::to_string(FreePort()), dir_.Path().string(),
                                           fs::path(VARNELIO_BATCH_EXE).parent_path().string()});
    if (!sshd.Started()) {
        GTEST_SKIP() << "no sshd on a loopback port: " << sshd.WhyNot();
    }
    const std::string user = ::getpwuid(::geteuid())->pw_name;
    std::ofstream(dir_.Path() / "machines.txt") << user << "@machine-a\n" << user << "@machine-b\n";
    EXPECT_EQ(Shell(BlockWith("--sshloginfile machines.txt"),
                    "PARALLEL_SSH='ssh -F " + sshd.File("ssh_config") + "'"),
              1)
        << "one shard holds the broken photo";
    ExpectTheSingleRunsResults(dir_.Path() / "web", {dir_.Path() / "results.jsonl"}, 8, "photos/");
}

TEST_F(AtScaleDoc, KubernetesIndexedJob) {
    const std::string manifest = BlockWith("kind: Job");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(manifest, match, std::regex(R"(\n\s*(varnelio-batch [^\n]*)\n)")));
    ASSERT_TRUE(std::regex_search(manifest, std::regex(R"(completions: 8\n)")));
    // The volume mounted at /photos is the library's folder here.
    const std::string command = std::regex_replace(match[1].str(), std::regex("/photos/originals"), "photos");
    const std::string local = std::regex_replace(command, std::regex("/photos/"), "");
    fs::create_directories(dir_.Path() / "results");
    std::vector<fs::path> results;
    for (int index = 0; index < 8; ++index) {
        EXPECT_EQ(Shell(local, "JOB_COMPLETION_INDEX=" + std::to_string(index)), 0) << local;
        results.push_back(dir_.Path() / "results" / ("shard-" + std::to_string(index) + ".jsonl"));
    }
    ExpectTheSingleRunsResults(dir_.Path() / "web", results, 8, "photos/");
}

// No cluster here: the manifest is checked against the Kubernetes API's own models, so that a
// misspelt or misplaced field, a value of the wrong type or a missing required one fails.
TEST_F(AtScaleDoc, KubernetesManifestMatchesTheApi) {
    std::ofstream(dir_.Path() / "varnelio-web.yaml") << BlockWith("kind: Job");
    const std::string command = std::string("'") + VARNELIO_ENGINES_DIR + "/check-kubernetes-manifest.py' '" +
                                dir_.File("varnelio-web.yaml") + "' 2> '" + dir_.File("why") + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(dir_.File("why"));
    std::string why;
    std::getline(in, why, '\0');
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << why;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << why;
}

// find lists the JPEGs only, so double.jpg takes the output that the walk gives double.bmp.
TEST_F(AtScaleDoc, ListsKeepTheTreesFolders) {
    const auto expectTheWalksTree = [&](const std::string& what) {
        std::map<std::string, std::string> web = test::FilesUnder(dir_.Path() / "web");
        std::map<std::string, std::string> reference = test::FilesUnder(dir_.Path() / "reference");
        ASSERT_TRUE(web.contains("2020/double_web.jpg")) << what;
        web.erase("2020/double_web.jpg");
        reference.erase("2020/double_web.jpg");
        EXPECT_EQ(web, reference) << what;
    };
    EXPECT_EQ(Shell(BlockWith("cd photos && find")), 1) << "the broken photo";
    expectTheWalksTree("relative paths");
    fs::remove_all(dir_.Path() / "web");
    const std::string absolute = std::regex_replace(
        BlockWith("--base /data/photos"), std::regex("/data/photos"), (dir_.Path() / "photos").string());
    EXPECT_EQ(Shell(absolute), 1);
    expectTheWalksTree("absolute paths with --base");
}

// The script submitted as written to a Slurm of this machine, waited for; its tasks run in the
// library's folder with the environment of the submission (the built varnelio-batch on the PATH).
TEST_F(AtScaleDoc, SlurmArrayJob) {
    const std::string script = BlockWith("#SBATCH --array=1-8");
    const Engine slurm("one-node-slurm.sh", {std::to_string(FreePort()), std::to_string(FreePort())});
    if (!slurm.Started()) {
        GTEST_SKIP() << "no one-node Slurm: " << slurm.WhyNot();
    }
    std::ofstream(dir_.Path() / "varnelio-web.sh") << script;
    Shell("timeout 600 sbatch --wait varnelio-web.sh", "SLURM_CONF='" + slurm.File("slurm.conf") + "'");
    std::vector<fs::path> results;
    for (int task = 1; task <= 8; ++task) {
        results.push_back(dir_.Path() / ("results-" + std::to_string(task) + ".jsonl"));
        EXPECT_TRUE(fs::exists(dir_.Path() / ("varnelio-web-" + std::to_string(task) + ".log")))
            << "the task's log, as --output names it";
    }
    ExpectTheSingleRunsResults(dir_.Path() / "web", results, 8, "photos/");
    ExpectEachShardsOwnPhotos(results, 8);
}

} // namespace
} // namespace varnelio
