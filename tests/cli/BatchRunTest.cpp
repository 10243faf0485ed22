/*
 * Tests batch conversion on two levels. Some tests call RunBatch or ConvertJob in their own
 * process and compare counts, result lines and output bytes; others start the built tool and look
 * at its exit status and standard error. The fixture gives each test a new folder, in which its
 * helpers put noise photos and files that are no photos, and Options turns their paths into a run.
 * What was written, left alone or kept out is then read back from that folder.
 */
#include "cli/BatchOptions.h"
#include "cli/BatchRunner.h"
#include "formats/BatchPhotoFormats.h"
#include "jobs/BatchPlan.h"
#include "jobs/JobConversion.h"
#include "jobs/PhotoWalk.h"
#include "pipeline/PhotoImport.h"
#include "pipeline/WebExport.h"
#include "platform/core/FileBytes.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowRoute.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

class BatchRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterPhotoFormats(); }

    // A photo made by our own export, so the batch reads real JPEG files.
    std::string Photo(const std::string& name, int width, int height, std::uint32_t seed) {
        TBitmap bitmap = test::NoiseBitmap(width, height, seed);
        const std::string path = dir_.File(name);
        WriteJpegFile(bitmap, path, 90);
        return path;
    }

    std::string Junk(const std::string& name, const std::string& content) {
        const std::string path = dir_.File(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // An empty `out` leaves each web version beside its photo. Sizes and quality stay at their
    // defaults, which the comparison with the window's export takes to be a longer side of 600 and
    // quality 25.
    BatchOptions Options(std::vector<std::string> photos, int jobs, const std::string& out) {
        BatchOptions options;
        options.kernel = FindKernel("Mitchell");
        options.photos = std::move(photos);
        options.jobs = jobs;
        options.outputDir = out;
        return options;
    }

    test::TempDir dir_;
};

// Two threads may finish the five photos in any order, yet the result lines must follow the order
// given. Two photos convert, c.jpg is skipped because c_web.jpg exists, and broken.jpg and
// dessin.XCF fail without stopping the others.
TEST_F(BatchRun, ConvertsSkipsAndFailsPerPhotoInInputOrder) {
    const std::string a = Photo("a.jpg", 120, 80, 1);
    const std::string b = Photo("b.JPEG", 70, 90, 2);
    const std::string broken = Junk("broken.jpg", "not a jpeg");
    const std::string drawing = Junk("dessin.XCF", "x");
    const std::string existing = Photo("c.jpg", 30, 30, 3);
    Junk("c_web.jpg", "keep me");
    BatchOptions options = Options({a, broken, b, drawing, existing}, 2, "");
    options.sizes = {100};

    std::ostringstream out;
    std::ostringstream progress;
    const BatchCounts counts = RunBatch(options, out, progress, false);
    EXPECT_EQ(counts.converted, 2);
    EXPECT_EQ(counts.skipped, 1);
    EXPECT_EQ(counts.failed, 2);

    std::istringstream lines(out.str());
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) {
        all.push_back(line);
    }
    // Three lines for a.jpg (result, before, after), one for broken.jpg, three for b.JPEG, one
    // each for dessin.XCF and c.jpg, then the summary. The indexes below rest on this count.
    ASSERT_EQ(all.size(), 10u) << out.str();
    const auto webBytes = fs::file_size(dir_.File("a_web.jpg"));
    // The longer side becomes 100 and the other follows: 80 x 100 / 120 = 66.7, rounded to 67. For
    // b.JPEG below, 70 x 100 / 90 = 77.8 gives 78 x 100, so a photo smaller than the asked size is
    // enlarged.
    EXPECT_EQ(all[0], a + " -> " + dir_.File("a_web.jpg") + " : 120 x 80, " +
                          std::to_string(fs::file_size(a)) + " octets -> 100 x 67, " +
                          std::to_string(webBytes) + " octets");
    // The size report follows, one line each for before and after.
    EXPECT_EQ(all[1].rfind("AVANT : Largeur = 120, Hauteur = 80, Poids = ", 0), 0u) << all[1];
    EXPECT_EQ(all[2].rfind("APRES : Largeur = 100, Hauteur = 67, Poids = ", 0), 0u) << all[2];
    EXPECT_TRUE(all[2].ends_with(" sec à 56,6 Kbps)")) << all[2];
    // Read by what it is, whatever its name: a file of no format read says so.
    const std::string notAPhoto = NotAPhoto(BatchPhotoFormats(), false).Message();
    EXPECT_EQ(all[3], broken + " : échec : " + notAPhoto);
    EXPECT_NE(all[4].find(" -> 78 x 100, "), std::string::npos) << all[4];
    EXPECT_EQ(all[7], drawing + " : échec : " + notAPhoto);
    EXPECT_EQ(all[8], existing + " : ignorée : déjà convertie : " + dir_.File("c_web.jpg") +
                          " existe (--overwrite pour la refaire)");
    EXPECT_EQ(all[9], "2 converties, 1 ignorée, 2 en échec");
    EXPECT_FALSE(fs::exists(dir_.File("broken_web.jpg")));
    // "keep me" is no JPEG, and still c.jpg was skipped: the output's existence decides, not its
    // content.
    const auto kept = ReadWholeFile(dir_.File("c_web.jpg"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
}

// A photo of more than 1 Mo: its size has decimals, written with a comma whatever the C locale.
TEST_F(BatchRun, SizeReportWritesTheFrenchDecimalComma) {
    const std::string big = dir_.File("big.jpg");
    WriteJpegFile(test::NoiseBitmap(800, 800, 4), big, 100);
    // Noise at quality 100 compresses badly, which lifts the file above 1024 x 1024 bytes. In a
    // smaller one the checks on "Mo" and the comma would have nothing to show.
    ASSERT_GT(fs::file_size(big), 1048576u);
    BatchOptions options = Options({big}, 1, "");
    BatchJob job;
    job.photo = big;
    job.versions = {{600, dir_.File("big_web.jpg")}};
    const BatchResult result = ConvertJob(job, options);
    ASSERT_EQ(result.status, BatchStatus::Converted) << result.message;
    const std::string& report = result.versions.at(0).report;
    EXPECT_NE(report.find(" Mo ("), std::string::npos) << report;
    EXPECT_EQ(report.find('.'), std::string::npos) << report;
}

// The fields are converted, skipped and failed, in that order. French takes the singular for 0 and
// 1 and the plural from 2.
TEST(BatchSummary, CountsAgreeInNumber) {
    EXPECT_EQ(SummaryText({0, 1, 0}), "0 convertie, 1 ignorée, 0 en échec\n");
    EXPECT_EQ(SummaryText({2, 3, 4}), "2 converties, 3 ignorées, 4 en échec\n");
}

TEST(BatchProgress, ShowsTheRateAndTheTimeLeftOnceAPhotoIsDone) {
    struct Case {
        int finished;
        int total;
        double seconds;
        const char* text;
    };
    // The rate is photos done over seconds, the time left the remaining photos over that rate: 4
    // in 2 s gives 2,0, and the other 6 take 3 s. With none done there is no rate to divide by, so
    // neither is shown. For 2 in 8 s the rate is 0.25, shown as 0,3 with the tie rounded up, but
    // the time left uses the unrounded value: 1 / 0.25 = 4 s. 199 s reads 3 min 19 s, and 30000 s
    // is exactly 8 h 20 min.
    const Case cases[] = {
        {0, 10, 5.0, "[0/10]"},
        {4, 10, 2.0, "[4/10] 2,0 photos/s, temps restant : 3 s"},
        {2, 3, 8.0, "[2/3] 0,3 photos/s, temps restant : 4 s"},
        {1, 200, 1.0, "[1/200] 1,0 photos/s, temps restant : 3 min 19 s"},
        {3, 30003, 3.0, "[3/30003] 1,0 photos/s, temps restant : 8 h 20 min"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressText(c.finished, c.total, c.seconds), c.text);
    }
    // While a list is still read, the photos planned so far and no time left.
    EXPECT_EQ(ProgressText(4, 16384, 2.0, false), "[4/16384, liste en cours] 2,0 photos/s");
}

TEST_F(BatchRun, OutputEqualsTheWindowsExportWhateverTheJobsAndFilter) {
    std::vector<std::string> photos;
    for (int i = 0; i < 6; ++i) {
        // Widths grow from 40 to 105 while heights shrink from 90 to 55, so the longer side is the
        // height in the first three photos and the width in the last three.
        photos.push_back(Photo("p" + std::to_string(i) + ".jpg", 40 + 13 * i, 90 - 7 * i, 10 + i));
    }
    fs::create_directory(dir_.File("one"));
    fs::create_directory(dir_.File("two"));
    std::ostringstream sink;
    RunBatch(Options(photos, 1, dir_.File("one")), sink, sink, false);
    RunBatch(Options(photos, 4, dir_.File("two")), sink, sink, false);
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const std::string name = "p" + std::to_string(i) + "_web.jpg";
        const auto one = ReadWholeFile(dir_.File("one/" + name));
        EXPECT_EQ(one, ReadWholeFile(dir_.File("two/" + name))) << name;
        EXPECT_EQ(one, test::WindowRouteExport(photos[i], 600, 25, dir_.File("window.jpg"))) << name;
    }

    // Guards against a filter choice that is ignored: Lanczos3 has to change the bytes of p0,
    // compared with the Mitchell version in `two`. Without overwrite the existing one/p0_web.jpg
    // would be skipped and stay equal.
    BatchOptions lanczos = Options({photos[0]}, 1, dir_.File("one"));
    lanczos.kernel = FindKernel("Lanczos3");
    lanczos.overwrite = true;
    RunBatch(lanczos, sink, sink, false);
    EXPECT_NE(ReadWholeFile(dir_.File("one/p0_web.jpg")), ReadWholeFile(dir_.File("two/p0_web.jpg")));

    // Longer sides beyond the window's range follow the same rule.
    for (const int longSide : {kBatchMinLongSide, 2, 1500}) {
        BatchOptions sized = Options({photos[1]}, 2, "");
        sized.sizes = {longSide};
        const std::string suffix = "_" + std::to_string(longSide);
        sized.name = NameTemplate::WithSuffix(suffix);
        RunBatch(sized, sink, sink, false);
        EXPECT_EQ(ReadWholeFile(dir_.File("p1" + suffix + ".jpg")),
                  test::WindowRouteExport(photos[1], longSide, 25, dir_.File("window.jpg")))
            << longSide;
    }
}

// a.jpg and a.bmp both lead to a_web.jpg, itself a photo of this run, so both are skipped even
// with overwrite set. The empty a.bmp counts as skipped and not as failed: names settle this
// before content matters.
TEST_F(BatchRun, NeverWritesOverAPhotoOrTwiceToOneOutput) {
    const std::string a = Photo("a.jpg", 20, 20, 1);
    const std::string aBmpName = Junk("a.bmp", "");
    const std::string web = Photo("a_web.jpg", 20, 20, 2);
    const auto before = ReadWholeFile(web);
    BatchOptions options = Options({a, aBmpName, web}, 2, "");
    options.overwrite = true;
    std::ostringstream out;
    const BatchCounts counts = RunBatch(options, out, out, false);
    EXPECT_EQ(counts.converted, 1) << out.str(); // a_web.jpg -> a_web_web.jpg
    EXPECT_EQ(counts.skipped, 2) << out.str();
    EXPECT_EQ(ReadWholeFile(web), before);
}

// A few hundred photos, good, broken and hostile, on several threads: every good one converted,
// every bad one reported, nothing written for a failure and nothing else touched.
TEST_F(BatchRun, HundredsOfMixedPhotosOnSeveralThreads) {
    const std::vector<std::uint8_t> good = [&] {
        TBitmap bitmap = test::NoiseBitmap(23, 17, 5);
        WriteJpegFile(bitmap, dir_.File("model.jpg"), 80);
        return ReadWholeFile(dir_.File("model.jpg"));
    }();
    fs::remove(dir_.File("model.jpg"));
    const std::vector<std::uint8_t> huge = test::WithClaimedSize(good, 65500, 65500);
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + 20);
    const std::vector<std::uint8_t> bmpHuge = {'B',  'M', 0,    0,    0,    0, 0, 0, 0,    0,
                                               54,   0,   0,    0,    40,   0, 0, 0, 0xA0, 0x86,
                                               0x01, 0,   0xA0, 0x86, 0x01, 0, 1, 0, 24,   0};
    std::vector<std::string> photos;
    int expectedGood = 0;
    // In each six, three photos are good and three fail, each in its own way, which makes 120
    // converted and 120 failed. The number in the name keeps the output names apart, so none is
    // skipped for a clash.
    for (int i = 0; i < 240; ++i) {
        std::string name = "p" + std::to_string(i);
        std::vector<std::uint8_t> bytes;
        switch (i % 6) {
        case 0:
        case 1:
        case 2:
            name += ".jpg";
            bytes = good;
            ++expectedGood;
            break;
        case 3:
            name += ".jpg";
            bytes = huge;
            break;
        case 4:
            name += ".jpeg";
            bytes = cut;
            break;
        default:
            name += ".bmp";
            bytes = bmpHuge;
        }
        std::ofstream(dir_.File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        photos.push_back(dir_.File(name));
    }
    std::ostringstream out;
    const BatchCounts counts = RunBatch(Options(photos, 4, ""), out, out, false);
    EXPECT_EQ(counts.converted, expectedGood);
    EXPECT_EQ(counts.failed, 240 - expectedGood);
    EXPECT_EQ(counts.skipped, 0);
    // 240 photos and 120 web versions make 360 files. A partial or temporary file left by a
    // failure would raise the count, and so would model.jpg, which is why it was removed before
    // the run.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
        ++files;
        const std::string name = entry.path().filename().string();
        if (name.ends_with("_web.jpg")) {
            // std::stoi stops at the first character that is no digit: "12_web.jpg" gives 12,
            // whose remainder by 6 tells which kind of photo it was.
            const int index = std::stoi(name.substr(1));
            EXPECT_LT(index % 6, 3) << name << " written for a failed photo";
        }
    }
    EXPECT_EQ(files, 240 + expectedGood) << "only the photos and their web versions";
}

// The command goes through a shell, so callers put quotes round paths. The result is -1 when the
// shell did not exit normally.
int RunTool(const std::string& arguments) {
    const int status =
        std::system((std::string(VARNELIO_BATCH_EXE) + " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Status 2 is for wrong usage, such as a size of 0 or no arguments, 1 for a run in which a photo
// failed. The last run converts good.jpg again and still ends with 1 because of the empty bad.jpg.
TEST_F(BatchRun, ExitStatusSaysWhetherAnyPhotoFailed) {
    const std::string good = Photo("good.jpg", 20, 20, 1);
    const std::string bad = Junk("bad.jpg", "");
    EXPECT_EQ(RunTool("--help"), 0);
    EXPECT_EQ(RunTool("--size 0 '" + good + "'"), 2);
    EXPECT_EQ(RunTool("--version"), 0);
    EXPECT_EQ(RunTool(""), 2);
    EXPECT_EQ(RunTool("'" + good + "'"), 0);
    EXPECT_EQ(RunTool("--overwrite '" + good + "' '" + bad + "'"), 1);
    EXPECT_TRUE(fs::exists(dir_.File("good_web.jpg")));
}

// Runs the tool with its standard output on `out` (closed here once the tool has it) and its
// standard error in a file; the exit status (-1 when killed) and what it wrote on standard error.
std::pair<int, std::string> RunToolWithOutput(const std::vector<std::string>& arguments, int out,
                                              const std::string& errors) {
    std::vector<char*> argv{const_cast<char*>(VARNELIO_BATCH_EXE)};
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    }
    // The actions run in the order added. With standard output closed, this file may first open as
    // descriptor 1, but POSIX has it moved to descriptor 2 and the spare closed, so the tool still
    // starts without standard output. O_TRUNC lets a test reuse one error file.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, VARNELIO_BATCH_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (out >= 0) {
        ::close(out);
    }
    int status = 0;
    // -2 keeps a tool that could not be started or waited for apart from one that was killed,
    // which gives -1.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid) {
        return {-2, ""};
    }
    const auto text = ReadWholeFile(errors);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(text.begin(), text.end())};
}

// Results that cannot be written: a full disk is said and fails the run; a reader that went away
// ends it quietly, and neither kills the tool.
TEST_F(BatchRun, ResultsThatCannotBeWrittenEndTheRun) {
    const std::vector<std::string> photos = {Photo("a.jpg", 20, 20, 1), Photo("b.jpg", 20, 20, 2),
                                             "--overwrite"};
    const auto full = RunToolWithOutput(photos, ::open("/dev/full", O_WRONLY), dir_.File("err"));
    EXPECT_EQ(full.first, 1);
    EXPECT_EQ(full.second,
              "varnelio-batch : impossible d'écrire la sortie standard : plus de place sur le disque\n");

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    // The read end is closed before the tool starts, so its writes meet a broken pipe. SIGPIPE
    // would by default kill the process and give -1; the expected 1 shows that the tool lived on.
    const auto closed = RunToolWithOutput(photos, ends[1], dir_.File("err"));
    EXPECT_EQ(closed.first, 1);
    EXPECT_EQ(closed.second, "");

    // Standard output closed from the start: said at once, and no photo is converted (nor is a
    // result line written into an output that took its descriptor).
    fs::remove(dir_.File("a_web.jpg"));
    // a_web.jpg was removed just above because the earlier runs may have written it; only then
    // does its absence prove anything here.
    const auto none = RunToolWithOutput({photos[0]}, -1, dir_.File("err"));
    EXPECT_EQ(none.first, 1);
    EXPECT_EQ(none.second, "varnelio-batch : impossible d'écrire la sortie standard : elle est fermée\n");
    EXPECT_FALSE(fs::exists(dir_.File("a_web.jpg")));
}

} // namespace
} // namespace varnelio
