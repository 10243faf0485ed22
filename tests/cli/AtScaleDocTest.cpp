// The commands of docs/at-scale.md, run as written on a small library: GNU parallel on this
// machine and across "machines" (":" is this one), the Kubernetes Job's command for each index
// and the Slurm script for each array task. Each must leave exactly the single run's web
// versions, and name every photo in exactly one shard's JSON.

#include "ScaleFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>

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

TEST_F(AtScaleDoc, GnuParallelOnOneMachine) {
    if (!HaveParallel()) {
        GTEST_SKIP() << "GNU parallel is not installed";
    }
    const std::string command = BlockWith("parallel -j 4");
    EXPECT_EQ(Shell(command), 1) << "one shard holds the broken photo";
    ExpectTheSingleRunsResults(dir_.Path() / "web", {dir_.Path() / "results.jsonl"}, 4, "photos/");
}

TEST_F(AtScaleDoc, GnuParallelAcrossMachines) {
    if (!HaveParallel()) {
        GTEST_SKIP() << "GNU parallel is not installed";
    }
    std::ofstream(dir_.Path() / "machines.txt") << ":\n";
    EXPECT_EQ(Shell(BlockWith("--sshloginfile machines.txt")), 1);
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

TEST_F(AtScaleDoc, SlurmArrayJob) {
    const std::string script = BlockWith("#SBATCH --array=1-8");
    std::vector<fs::path> results;
    for (int task = 1; task <= 8; ++task) {
        Shell(script, "SLURM_ARRAY_TASK_ID=" + std::to_string(task) + " SLURM_ARRAY_TASK_COUNT=8");
        results.push_back(dir_.Path() / ("results-" + std::to_string(task) + ".jsonl"));
    }
    ExpectTheSingleRunsResults(dir_.Path() / "web", results, 8, "photos/");
}

} // namespace
} // namespace varnelio
