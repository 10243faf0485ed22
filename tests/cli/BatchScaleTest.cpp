/*
 * Runs the batch over a small library of photos, through the tool in a process of its own or
 * through the planning functions, and checks what large jobs depend on: shares, lists, JSON
 * results, dry runs and runs side by side. The fixture makes the library anew for each test. Two
 * of its photos fail when all are converted, 2020/cassée.jpg and 2020/double.jpg, whose output
 * name double.bmp takes first; hence the many runs that end with status 1 and the counts less two.
 * The last two tests check the JSON writer alone.
 */
#include "cli/BatchInputs.h"
#include "cli/BatchOptions.h"
#include "cli/BatchShard.h"
#include "cli/JsonResults.h"
#include "jobs/BatchPlan.h"
#include "jobs/PhotoWalk.h"
#include "platform/core/FilePaths.h"
#include "tests/cli/BatchProcess.h"
#include "tests/cli/ScaleFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

namespace varnelio {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::FilesUnder;
using test::JsonLines;
using test::RunBatchProcess;

class BatchScale : public ::testing::Test {
protected:
    void SetUp() override { photos_ = test::MakePhotoLibrary(dir_.Path() / "photos"); }

    // The photos of the JSON lines' objects, with their status, and the summaries.
    static std::multiset<std::string> JsonPhotos(const std::vector<json>& lines,
                                                 const char* status = nullptr) {
        // A multiset, so that a photo reported twice shows up as a difference and is not merged
        // away.
        std::multiset<std::string> inputs;
        for (const json& line : lines) {
            if (line["type"] == "photo" && (status == nullptr || line["status"] == status)) {
                inputs.insert(line["input"].get<std::string>());
            }
        }
        return inputs;
    }

    std::multiset<std::string> AllPhotos(const std::string& prefix) const {
        std::multiset<std::string> all;
        for (const std::string& photo : photos_) {
            all.insert(prefix + photo);
        }
        return all;
    }

    test::TempDir dir_;
    // Paths below photos/, without that prefix; the results show them with it, which is why
    // AllPhotos takes one. The summary of a full run, 25 converted and 2 failed, puts their number
    // at 27.
    std::vector<std::string> photos_;
};

// For each count the photos of all shares are gathered and must equal the unshared plan: a photo
// lost, or given to two shares, changes the multiset. With a count of 1 the one share has to be
// the whole plan.
TEST_F(BatchScale, SharesSplitThePlanIntoDisjointPartsThatKeepAnOutputsPhotosTogether) {
    BatchOptions options;
    options.recursive = true;
    const std::vector<BatchInput> inputs = CollectPhotos({(dir_.Path() / "photos").string()}, true, options);
    const BatchPlan whole = PlanShareOf(options, inputs);
    options.shard = {1, 1};
    for (const int count : {1, 2, 3, 7}) {
        std::multiset<std::string> seen;
        for (int index = 1; index <= count; ++index) {
            options.shard = {index, count};
            const BatchPlan share = PlanShareOf(options, inputs);
            std::set<std::string> mine;
            // Groups hold indexes into the jobs of their own share, not of the whole plan, hence
            // the range check.
            for (const std::vector<int>& group : share.groups) {
                for (const int i : group) {
                    ASSERT_LT(static_cast<std::size_t>(i), share.jobs.size());
                    mine.insert(share.jobs[static_cast<std::size_t>(i)].photo);
                }
            }
            for (const BatchJob& job : share.jobs) {
                EXPECT_TRUE(mine.contains(job.photo)) << job.photo << " in no group of its share";
                seen.insert(job.photo);
            }
            // Both in or both out: split over two shares, the photos would go to separate runs,
            // and neither would see in its own plan that the other wants the same name.
            EXPECT_EQ(mine.contains((dir_.Path() / "photos/2020/double.bmp").string()),
                      mine.contains((dir_.Path() / "photos/2020/double.jpg").string()))
                << "the photos of one output go together";
        }
        std::multiset<std::string> expected;
        for (const BatchJob& job : whole.jobs) {
            expected.insert(job.photo);
        }
        EXPECT_EQ(seen, expected) << count << " shares";
    }
}

// The share of a photo is that of its path below the folder argument, wherever the tree is.
TEST_F(BatchScale, ASharesPhotosDoNotDependOnWhereTheTreeIsMounted) {
    fs::create_directory_symlink(dir_.Path() / "photos", dir_.Path() / "ailleurs");
    // Plans the whole tree under `root` and notes for each photo its share out of 5 and its path
    // below `root`. lexically_relative works on the text and does not resolve the link, so both
    // roots give the same relative paths.
    const auto share = [](const std::string& root) {
        BatchOptions options;
        std::vector<std::string> mine;
        for (const BatchJob& job : PlanShareOf(options, CollectPhotos({root}, true, options)).jobs) {
            mine.push_back(std::to_string(ShareOf(ShardKey(job), 5)) + " " +
                           fs::path(job.photo).lexically_relative(root).string());
        }
        return mine;
    };
    EXPECT_EQ(share((dir_.Path() / "photos").string()), share((dir_.Path() / "ailleurs").string()));
    // A photo with no folder recorded has only its file name for a key, whatever folders its path
    // shows.
    BatchJob listed;
    listed.photo = "/mnt/a/2019/IMG_1.jpg";
    EXPECT_EQ(ShardKey(listed), "IMG_1.jpg");
    // The key joins the names along the folder chain: photos, the top without a parent, is left
    // out, while 2019 and été are kept.
    BatchJob walked;
    walked.photo = "photos/2019/été/IMG_1.jpg";
    const auto top = std::make_shared<const WalkedFolder>(WalkedFolder{nullptr, "photos"});
    const auto year = std::make_shared<const WalkedFolder>(WalkedFolder{top, "2019"});
    walked.folder = std::make_shared<const WalkedFolder>(WalkedFolder{year, "été"});
    EXPECT_EQ(ShardKey(walked), "2019/été/IMG_1.jpg");
}

TEST_F(BatchScale, UsageErrorsEndWithStatusTwoAndWriteNothing) {
    std::ofstream(dir_.File("liste")) << "photos/IMG_1.jpg\nphotos/IMG_\x07.jpg\n";
    const auto before = FilesUnder(dir_.Path());
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--shard", "0/3", "photos"},
         "--shard attend K/N, la part K de N parts avec 1 ≤ K ≤ N (2/5), pas « 0/3 »"},
        {{"--shard", "4/3", "photos"}, "pas « 4/3 »"},
        {{"--shard", "1/0", "photos"}, "pas « 1/0 »"},
        {{"--shard", "a/b", "photos"}, "pas « a/b »"},
        {{"--shard=2", "photos"}, "pas « 2 »"},
        {{"-0", "photos"}, "-0 ne va qu'avec --files-from"},
        {{"--files-from", "absente"}, "impossible de lire la liste absente : fichier ou dossier introuvable"},
        {{"--files-from", "photos"}, "impossible de lire la liste photos : c'est un dossier"},
        {{"--files-from", "liste", "-r", "photos"}, "la liste liste, ligne 2 : caractère de contrôle 0x07"},
        {{"--files-from", "-", "--files-from", "-"}, "--files-from - ne peut être donné qu'une fois"},
        {{"--base", "photos", "-o", "web", "photos"}, "--base ne va qu'avec --files-from"},
        {{"--base", "photos", "--files-from", "liste"}, "--base ne va qu'avec --output-dir"},
    };
    for (const auto& c : cases) {
        const test::ProcessEnd end = RunBatchProcess(c.arguments, dir_.Path());
        EXPECT_EQ(end.status, 2) << c.message;
        EXPECT_NE(end.err.find(c.message), std::string::npos) << end.err;
        EXPECT_EQ(end.out, "");
    }
    EXPECT_EQ(FilesUnder(dir_.Path()), before);
}

TEST_F(BatchScale, JsonGoesToStandardOutputAndFrenchLinesToStandardError) {
    const test::ProcessEnd end = RunBatchProcess({"--json", "-r", "-o", "web", "photos"}, dir_.Path());
    EXPECT_EQ(end.status, 1) << end.err;
    const std::vector<json> lines = JsonLines(end.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(JsonPhotos(lines), AllPhotos("photos/"));
    const json& summary = lines.back();
    EXPECT_EQ(summary["type"], "summary");
    EXPECT_EQ(summary["converted"], photos_.size() - 2);
    EXPECT_EQ(summary["skipped"], 0);
    EXPECT_EQ(summary["failed"], 2);
    EXPECT_EQ(summary["shard"], (json{{"index", 1}, {"count", 1}}));
    EXPECT_NEAR(summary["seconds"].get<double>(), summary["milliseconds"].get<double>() / 1000, 1e-9);
    // Sums rebuilt from the converted photos alone. The summary's totals must equal them, so the
    // bytes of failed photos do not count.
    std::int64_t before = 0;
    std::int64_t after = 0;
    for (const json& line : lines) {
        if (line["type"] != "photo") {
            continue;
        }
        const std::string input = line["input"];
        if (line["status"] == "converted") {
            before += line["before"]["bytes"].get<std::int64_t>();
            after += line["after"]["bytes"].get<std::int64_t>();
            EXPECT_EQ(line["after"]["bytes"],
                      fs::file_size(dir_.Path() / PathOf(line["output"].get<std::string>())));
            EXPECT_EQ(line["before"]["bytes"], fs::file_size(dir_.Path() / PathOf(input)));
            EXPECT_EQ(std::max(line["after"]["width"].get<int>(), line["after"]["height"].get<int>()), 600);
            EXPECT_EQ(line["quality"], 25);
            EXPECT_EQ(line["format"], "jpeg");
            EXPECT_GE(line["milliseconds"].get<double>(), 0);
            EXPECT_FALSE(line.contains("message"));
        } else if (input == "photos/2020/double.jpg") {
            EXPECT_EQ(line["status"], "failed") << "another photo of the same output name";
            EXPECT_EQ(line["message"],
                      "web/2020/double_web.jpg est déjà le nom de la version web de "
                      "photos/2020/double.bmp : deux photos de cette exécution mènent à ce nom");
        } else {
            EXPECT_EQ(input, "photos/2020/cassée.jpg");
            EXPECT_EQ(line["status"], "failed");
            EXPECT_NE(end.err.find("photos/2020/cassée.jpg : échec : " + line["message"].get<std::string>()),
                      std::string::npos);
        }
    }
    EXPECT_EQ(summary["before"], (json{{"bytes", before}}));
    EXPECT_EQ(summary["after"], (json{{"bytes", after}}));
    EXPECT_NE(end.err.find("photos/2019/IMG_1.jpg -> web/2019/IMG_1_web.jpg : "), std::string::npos)
        << end.err;
    EXPECT_TRUE(end.err.ends_with("25 converties, 0 ignorée, 2 en échec\n")) << end.err;

    // The same run again: the 25 outputs exist, so their photos are skipped, while the two
    // failures are reported anew and keep the status at 1. With --json, --quiet silences standard
    // error altogether, failures included.
    const test::ProcessEnd quiet =
        RunBatchProcess({"--json", "--quiet", "-r", "-o", "web", "photos"}, dir_.Path());
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(JsonPhotos(JsonLines(quiet.out), "skipped").size(), photos_.size() - 2) << "all done already";
    EXPECT_EQ(JsonPhotos(JsonLines(quiet.out), "failed"),
              (std::multiset<std::string>{"photos/2020/cassée.jpg", "photos/2020/double.jpg"}))
        << "the other photo of an output name never counts as done";
}

// Without --json the failures go to standard output. Exactly two newlines mean that neither the
// conversions nor a summary are told.
TEST_F(BatchScale, QuietWithoutJsonKeepsOnlyTheFailures) {
    const test::ProcessEnd end = RunBatchProcess({"--quiet", "-r", "photos"}, dir_.Path());
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.out.find("photos/2020/cassée.jpg : échec : "), 0u) << end.out;
    EXPECT_NE(end.out.find("\nphotos/2020/double.jpg : échec : "), std::string::npos) << end.out;
    EXPECT_EQ(std::count(end.out.begin(), end.out.end(), '\n'), 2) << end.out;
    EXPECT_EQ(end.err, "");
}

TEST_F(BatchScale, ListsComeAfterTheArgumentsAndANonUtf8PathKeepsItsBytes) {
    const std::string latin1 = "photos/\xE9t\xE9.jpg";
    fs::copy_file(dir_.Path() / "photos/IMG_1.jpg", dir_.Path() / latin1);
    // The length is given because the literal holds NUL bytes, and a string made without it would
    // end after the first path: 21 + 2 + 11 + 1 + 11 + 1 = 47. The two NULs in a row make an empty
    // entry, which gives no result: one argument, four listed paths and the summary make the 6
    // lines checked below.
    std::ofstream(dir_.File("liste"), std::ios::binary)
        << std::string("photos/2019/IMG_2.jpg\0\0absente.jpg\0photos/2020\0", 47) << latin1 << '\0';
    const test::ProcessEnd end =
        RunBatchProcess({"--json", "--files-from", "liste", "-0", "photos/2020/IMG_1.jpg"}, dir_.Path());
    EXPECT_EQ(end.status, 1);
    const std::vector<json> lines = JsonLines(end.out);
    ASSERT_EQ(lines.size(), 6u) << end.out;
    EXPECT_EQ(lines[0]["input"], "photos/2020/IMG_1.jpg");
    EXPECT_EQ(lines[1]["input"], "photos/2019/IMG_2.jpg");
    EXPECT_EQ(lines[2]["message"], "Impossible d'ouvrir le fichier absente.jpg");
    EXPECT_EQ(lines[3]["input"], "photos/2020");
    EXPECT_EQ(lines[3]["status"], "failed") << "a listed folder is not walked";
    EXPECT_EQ(lines[3]["message"], "Impossible d'ouvrir le fichier photos/2020 : c'est un dossier");
    // Each E9 byte shows as U+FFFD, from which the file's name cannot be recovered. The hex fields
    // keep the exact bytes, e974e9 in the middle, and are left out for a path that is valid UTF-8,
    // as in the first line.
    EXPECT_EQ(lines[4]["input"], "photos/\uFFFDt\uFFFD.jpg");
    EXPECT_EQ(lines[4]["input_hex"], "70686f746f732fe974e92e6a7067");
    EXPECT_EQ(lines[4]["output_hex"], "70686f746f732fe974e95f7765622e6a7067");
    EXPECT_EQ(lines[4]["status"], "converted");
    EXPECT_FALSE(lines[0].contains("input_hex"));
    EXPECT_TRUE(fs::exists(dir_.Path() / "photos/\xE9t\xE9_web.jpg"));
}

// A list keeps the tree under the output folder: relative paths their own folders, absolute ones
// those below --base; so a list of a tree gives what the walk of that tree gives.
TEST_F(BatchScale, AListsPhotosKeepTheirFoldersAsTheWalkDoes) {
    RunBatchProcess({"-r", "-o", "reference", "photos"}, dir_.Path());
    // In the walk's order, so that the same photo of double.jpg and double.bmp takes the output.
    std::vector<std::string> walked = photos_;
    std::sort(walked.begin(), walked.end());
    std::string relative;
    std::string absolute;
    for (const std::string& photo : walked) {
        // Neither the "./" here nor the folders above photos in the absolute paths may show up in
        // the output tree; --base takes the latter off.
        relative += "./" + photo + "\n";
        absolute += (dir_.Path() / "photos" / PathOf(photo)).string() + "\n";
    }
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        fs::path folder;
        std::string list;
    } runs[] = {
        {"relative, from the tree's top",
         {"--files-from", "-", "-o", "../web"},
         dir_.Path() / "photos",
         relative},
        {"absolute, with --base",
         {"--files-from", "-", "--base", "photos", "-o", "web"},
         dir_.Path(),
         absolute},
    };
    for (const auto& run : runs) {
        // Both runs write to this one folder, the first from inside photos through ../web. It is
        // removed before each, so that no file of the run before can stand in for a missing one.
        fs::remove_all(dir_.Path() / "web");
        const test::ProcessEnd end = RunBatchProcess(run.arguments, run.folder, run.list);
        EXPECT_EQ(end.status, 1) << run.name << ": the broken photo and double.jpg\n" << end.out << end.err;
        EXPECT_EQ(FilesUnder(dir_.Path() / "web"), FilesUnder(dir_.Path() / "reference")) << run.name;
    }
    // photos/2020 lies beside the base and ../x.jpg outside the test's folder. No x.jpg was made,
    // yet the message is about the base and not about a file that cannot be opened. It shows the
    // base as an absolute path although the option was relative.
    const test::ProcessEnd outside =
        RunBatchProcess({"--json", "--files-from", "-", "--base", "photos/2019", "-o", "web"}, dir_.Path(),
                        "photos/2020/IMG_1.jpg\n../x.jpg\n");
    EXPECT_EQ(outside.status, 1);
    const std::vector<json> lines = JsonLines(outside.out);
    ASSERT_EQ(lines.size(), 3u) << outside.out;
    for (const std::size_t i : {0, 1}) {
        EXPECT_EQ(lines[i]["status"], "failed");
        EXPECT_EQ(lines[i]["message"], "n'est pas dans le dossier " +
                                           (dir_.Path() / "photos/2019").lexically_normal().string() +
                                           " de --base");
    }
}

// Photos of several camera folders listed by absolute paths meet on one output name: the second
// of each name fails and says why, and the run says that some failed, today and on every rerun.
TEST_F(BatchScale, ListedPhotosOfOneOutputNameNeverCountAsDone) {
    // Absolute paths without --base keep no folders, so both photos lead to web/IMG_1_web.jpg. On
    // the second run cam1's photo is skipped since its output exists. cam2's must still fail: that
    // file is not its own, and a skip would hide that it was never converted.
    std::string list;
    for (const char* camera : {"cam1", "cam2"}) {
        fs::create_directories(dir_.Path() / camera);
        fs::copy_file(dir_.Path() / "photos/IMG_1.jpg", dir_.Path() / camera / "IMG_1.jpg");
        list += (dir_.Path() / camera / "IMG_1.jpg").string() + "\n";
    }
    for (int run = 0; run < 2; ++run) {
        const test::ProcessEnd end =
            RunBatchProcess({"--json", "--files-from", "-", "-o", "web"}, dir_.Path(), list);
        EXPECT_EQ(end.status, 1) << end.out << end.err;
        const std::vector<json> lines = JsonLines(end.out);
        ASSERT_EQ(lines.size(), 3u) << end.out;
        EXPECT_EQ(lines[0]["status"], run == 0 ? "converted" : "skipped");
        EXPECT_EQ(lines[1]["status"], "failed");
        EXPECT_EQ(lines[1]["message"], "web/IMG_1_web.jpg est déjà le nom de la version web de " +
                                           (dir_.Path() / "cam1" / "IMG_1.jpg").string() +
                                           " : deux photos de cette exécution mènent à ce nom");
    }
}

// A list longer than the window the run plans at a time: what an earlier window met is still
// known, so a photo named again is converted once and another photo of a taken output name fails,
// in one run and across shares.
TEST_F(BatchScale, AListLongerThanAWindowRemembersWhatItMet) {
    fs::copy_file(dir_.Path() / "photos/2020/double.bmp", dir_.Path() / "photos/IMG_1.bmp");
    std::string list = "photos/IMG_1.jpg\n";
    // Filler entries push the rest into a later window: the first path is entry 1, the last two
    // are entries kListWindowEntries + 2 and + 3. One of these is the first photo spelt otherwise,
    // the other a different photo that leads to the same output name.
    for (std::size_t i = 0; i < kListWindowEntries; ++i) {
        list += "absente-" + std::to_string(i) + ".jpg\n";
    }
    list += "./photos/IMG_1.jpg\nphotos/IMG_1.bmp\n";
    const std::size_t entries = kListWindowEntries + 3;
    // Drops the filler entries and the summary, which leaves the IMG_1 lines, keyed by the path as
    // the list spells it.
    const auto lastLines = [&](const test::ProcessEnd& end) {
        std::map<std::string, json> last;
        for (const json& line : JsonLines(end.out)) {
            if (line["type"] == "photo" && !line["input"].get<std::string>().starts_with("absente")) {
                last[line["input"]] = line;
            }
        }
        return last;
    };
    const test::ProcessEnd end =
        RunBatchProcess({"--json", "--quiet", "--files-from", "-"}, dir_.Path(), list);
    EXPECT_EQ(end.status, 1);
    std::map<std::string, json> lines = lastLines(end);
    ASSERT_EQ(lines.size(), 3u) << end.err;
    EXPECT_EQ(lines["photos/IMG_1.jpg"]["status"], "converted");
    EXPECT_EQ(lines["./photos/IMG_1.jpg"]["status"], "skipped");
    EXPECT_EQ(lines["./photos/IMG_1.jpg"]["message"],
              "déjà donnée plus haut dans cette exécution : convertie une seule fois");
    // Where both photos are in a short list, the message names the one that took the output. Here
    // that one belongs to an earlier window, and the message says only that it was given before.
    EXPECT_EQ(lines["photos/IMG_1.bmp"]["status"], "failed");
    EXPECT_EQ(
        lines["photos/IMG_1.bmp"]["message"],
        "photos/IMG_1_web.jpg est déjà le nom de la version web d'une photo donnée plus haut : deux photos "
        "de cette exécution mènent à ce nom");

    // Each entry in exactly one of three shares' JSON, the later ones of IMG_1 with its first.
    fs::remove(dir_.Path() / "photos/IMG_1_web.jpg");
    // The output was removed just above, since otherwise the first photo would be skipped as done
    // and no share would report "converted".
    std::size_t named = 0;
    std::set<std::string> withTheFirst;
    for (int share = 1; share <= 3; ++share) {
        const test::ProcessEnd part = RunBatchProcess(
            {"--json", "--quiet", "--shard", std::to_string(share) + "/3", "--files-from", "-"}, dir_.Path(),
            list);
        const std::vector<json> partLines = JsonLines(part.out);
        // Less one for the summary that ends each share's output. Over the three shares the sum
        // must be every entry once, missing files included.
        named += partLines.size() - 1;
        for (const auto& [input, line] : lastLines(part)) {
            withTheFirst.insert(std::to_string(share) + " " + line["status"].get<std::string>());
        }
    }
    EXPECT_EQ(named, entries);
    ASSERT_EQ(withTheFirst.size(), 3u);
    // Share numbers have one digit here, so the first character is the whole number. All three
    // statuses must carry the same one, as only the share that holds the first photo can judge the
    // two later entries.
    const std::string share = withTheFirst.begin()->substr(0, 1);
    EXPECT_EQ(withTheFirst,
              (std::set<std::string>{share + " converted", share + " failed", share + " skipped"}));
}

// A list from a pipe cannot be read twice: it is checked as it comes, and a wrong entry stops the
// run there, after the photos before it and with the summary, with the usage status.
TEST_F(BatchScale, AWrongEntryOfAPipedListStopsTheRunThere) {
    std::string list = "photos/IMG_1.jpg\n";
    for (std::size_t i = 0; i < kListWindowEntries; ++i) {
        list += "absente-" + std::to_string(i) + ".jpg\n";
    }
    list += "photos/IMG_2.jpg\nphotos/IMG_\x07.jpg\nphotos/IMG_3.jpg\n";
    std::ofstream(dir_.File("liste"), std::ios::binary) << list;
    // cat gives the tool a pipe as its standard input. "$@" stands for the tool and its arguments,
    // and the last "sh" only fills $0. A pipeline ends with the status of its last command, so
    // end.status is the tool's.
    const test::ProcessEnd end = test::RunBatchProcessUnder(
        {"sh", "-c", "cat liste | \"$@\"", "sh"}, {"--json", "--quiet", "--files-from", "-"}, dir_.Path());
    EXPECT_EQ(end.status, 2);
    // One photo, the filler entries and IMG_2 come first, so the wrong entry is line
    // kListWindowEntries + 3, past the first window. IMG_2, just before it, must still be
    // converted, and IMG_3, just after, must not.
    EXPECT_NE(end.err.find("la liste de l'entrée standard, ligne " + std::to_string(kListWindowEntries + 3) +
                           " : caractère de contrôle 0x07"),
              std::string::npos)
        << end.err;
    const std::vector<json> lines = JsonLines(end.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["type"], "summary");
    EXPECT_EQ(lines.back()["converted"], 2) << "IMG_1 and IMG_2, not IMG_3";
    EXPECT_TRUE(fs::exists(dir_.Path() / "photos/IMG_2_web.jpg"));
    EXPECT_FALSE(fs::exists(dir_.Path() / "photos/IMG_3_web.jpg"));
}

TEST_F(BatchScale, ADryRunSaysWhatWouldBeDoneAndWritesNothing) {
    // Leaves photos/IMG_1_web.jpg. With -o web that is not the output looked for, so IMG_1 is
    // still to convert; the last run, which would write beside the photo, finds it and skips.
    RunBatchProcess({"photos/IMG_1.jpg"}, dir_.Path());
    const auto before = FilesUnder(dir_.Path());
    const test::ProcessEnd end =
        RunBatchProcess({"--dry-run", "-r", "photos", "absente.jpg", "-o", "web", "--files-from", "-"},
                        dir_.Path(), "photos/IMG_1.jpg\n");
    EXPECT_EQ(end.status, 1) << end.err;
    EXPECT_EQ(FilesUnder(dir_.Path()), before);
    EXPECT_FALSE(fs::exists(dir_.Path() / "web"));
    EXPECT_NE(end.out.find("photos/2019/IMG_1.jpg -> web/2019/IMG_1_web.jpg : à convertir\n"),
              std::string::npos)
        << end.out;
    EXPECT_NE(end.out.find(
                  "photos/2020/double.jpg : échec : web/2020/double_web.jpg est déjà le nom de la "
                  "version web de photos/2020/double.bmp : deux photos de cette exécution mènent à ce nom\n"),
              std::string::npos);
    EXPECT_NE(
        end.out.find("photos/IMG_1.jpg : ignorée : déjà donnée plus haut dans cette exécution : convertie "
                     "une seule fois\n"),
        std::string::npos)
        << "the photo named again in the list";
    EXPECT_NE(end.out.find("absente.jpg : échec : Impossible d'ouvrir le fichier absente.jpg\n"),
              std::string::npos);
    // Of the 27 walked photos only double.jpg fails, which leaves 26. cassée.jpg is among them, as
    // a dry run does not find out that it is broken. The photo named again is the one skipped, and
    // absente.jpg is the second failure. photos/IMG_1_web.jpg appears in none of the counts: the
    // walk passes it by.
    EXPECT_TRUE(end.out.ends_with("26 à convertir, 1 ignorée, 2 en échec\n")) << end.out;

    const test::ProcessEnd beside = RunBatchProcess({"--dry-run", "--json", "photos/IMG_1.jpg"}, dir_.Path());
    EXPECT_EQ(beside.status, 0);
    const std::vector<json> lines = JsonLines(beside.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["status"], "skipped");
    EXPECT_EQ(lines[0]["message"],
              "déjà convertie : photos/IMG_1_web.jpg existe (--overwrite pour la refaire)");
    EXPECT_EQ(lines[1]["dry_run"], true);
    EXPECT_EQ(lines[1]["planned"], 0);
}

// Runs that claim the same photos at the same time on one tree: each output is written once,
// whole, and every photo is converted by exactly one of them.
TEST_F(BatchScale, RunsAtOnceOnOneTreeNeverWriteOverEachOther) {
    RunBatchProcess({"-r", "-o", "reference", "photos"}, dir_.Path());
    // All three are made before the first Wait; waiting for each in turn as it is made would run
    // them one after another, and they would never meet on a photo.
    std::vector<std::unique_ptr<test::BatchProcess>> runs;
    for (int i = 0; i < 3; ++i) {
        runs.push_back(std::make_unique<test::BatchProcess>(
            std::vector<std::string>{"--json", "--quiet", "-j", "1", "-r", "-o", "web", "photos"},
            dir_.Path()));
    }
    std::multiset<std::string> converted;
    for (const auto& run : runs) {
        const test::ProcessEnd end = run->Wait();
        EXPECT_EQ(end.status, 1) << end.err;
        const std::multiset<std::string> mine = JsonPhotos(JsonLines(end.out), "converted");
        converted.insert(mine.begin(), mine.end());
    }
    // 25 conversions over the three runs, under as many distinct names: none was done twice and
    // none left out. The folder must also match that of a single run, so a partial or temporary
    // file left behind would show.
    EXPECT_EQ(converted.size(), photos_.size() - 2);
    EXPECT_EQ(std::set<std::string>(converted.begin(), converted.end()).size(), converted.size());
    EXPECT_EQ(FilesUnder(dir_.Path() / "web"), FilesUnder(dir_.Path() / "reference"));
}

TEST(JsonResults, Utf8IsCheckedAsTheStandardSays) {
    // F4 8F BF BF and F4 90 80 80 stand on either side of the last code point. 80 is a
    // continuation byte with nothing to continue, and FF occurs nowhere in UTF-8.
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"été €𝄞", true},
        {"\xC3", false},             // cut short
        {"\xC0\xAF", false},         // overlong "/"
        {"\xE0\x80\xAF", false},     // overlong, three bytes
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"\x80", false},
        {"a\xFF", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
    }
}

// The lines are written by hand for speed: their texts are those nlohmann's replacing dump wrote,
// for every byte alone and beside others, valid UTF-8 or not.
TEST(JsonResults, TextsAreWrittenAsTheJsonLibraryWritesThem) {
    std::vector<std::string> texts = {"",      "été €𝄞",        "quo\"te\\back",
                                      "a\xC3", "\xE0\x80\xAFz", "\x7F\x1F\x01"};
    // Each byte stands alone and between "x" and "é". The é matters after a lead byte: C3 followed
    // by C3 A9 is a broken sequence and then a whole one, and only the first may be replaced.
    // Building the string with a length of 1 keeps byte 0 too.
    for (int byte = 0; byte < 256; ++byte) {
        texts.push_back(std::string(1, static_cast<char>(byte)));
        texts.push_back("x" + std::string(1, static_cast<char>(byte)) + "é");
    }
    for (const std::string& text : texts) {
        std::string written;
        AppendJsonText(written, text);
        // These arguments ask for no indentation, non-ASCII characters kept as they are, and
        // U+FFFD for invalid bytes, where the library's default would throw. The quotes round the
        // text are part of what AppendJsonText adds.
        EXPECT_EQ(written,
                  nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
            << text;
    }
    const std::string versions[] = {"1", "{}"};
    // Fields keep the order of the calls. Decimal writes 5 as 5.0, and Json takes text that is
    // JSON already, such as the array, and adds no quotes. Line closes the object and ends it with
    // a newline, so that each object is a line of its own.
    EXPECT_EQ(JsonObject()
                  .Text("a", "b")
                  .Number("n", -5)
                  .Decimal("d", 5)
                  .Boolean("t", true)
                  .Json("v", JsonArray(versions))
                  .Line(),
              "{\"a\":\"b\",\"n\":-5,\"d\":5.0,\"t\":true,\"v\":[1,{}]}\n");
}

} // namespace
} // namespace varnelio
