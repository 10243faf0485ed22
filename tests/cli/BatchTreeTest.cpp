/*
 * Whole folder trees go through the batch, and the tests check which files count as photos, where
 * the web versions go and what is left behind. Each test builds its tree in a temporary folder,
 * runs the batch, then compares counts, messages or the set of file names found afterwards. Where
 * content matters, the expected bytes come from test::WindowRouteExport, so the batch must write
 * the same file as that route. One test starts the program itself, and the last one changes the
 * tree in the middle of a run through a hook.
 */
#include "cli/BatchRunner.h"
#include "pipeline/PhotoImport.h"
#include "pipeline/WebExport.h"
#include "platform/core/FileBytes.h"
#include "platform/core/FileWriting.h"
#include "platform/core/TemporaryFiles.h"
#include "tests/cli/ScaleFixtures.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowRoute.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

// Batches run over folder trees, as people keep their photos.
class BatchTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterPhotoFormats(); }

    // The seed sets the noise, so photos made with different seeds differ and an output made from
    // the wrong one shows in a byte comparison.
    fs::path Jpeg(const fs::path& relative, int width, int height, std::uint32_t seed) {
        const fs::path path = dir_.Path() / relative;
        fs::create_directories(path.parent_path());
        WriteJpegFile(test::NoiseBitmap(width, height, seed), path.string(), 90);
        return path;
    }

    fs::path File(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        return dir_.Write(relative, bytes);
    }

    // An empty out leaves each version beside its photo; otherwise versions go under out, at the
    // place the photo has in the walked folder.
    BatchOptions Options(std::vector<std::string> arguments, const std::string& out = "") {
        BatchOptions options;
        options.kernel = FindKernel("Mitchell");
        options.photos = std::move(arguments);
        options.outputDir = out;
        options.recursive = true;
        options.jobs = 2;
        return options;
    }

    test::TempDir dir_;
};

std::vector<std::uint8_t> SmallBmp() {
    test::BmpFields fields;
    fields.width = 3;
    fields.height = 2;
    fields.pixels = test::Rows({{10, 20, 30, 40, 50, 60, 70, 80, 90}, {90, 80, 70, 60, 50, 40, 30, 20, 10}});
    return test::BuildBmp(fields);
}

TEST_F(BatchTree, KeepsTheTreeUnderTheOutputFolderAndARerunConvertsNothingNew) {
    const fs::path photos = dir_.Path() / "mes photos";
    const std::vector<fs::path> converted = {
        Jpeg("mes photos/A.JPG", 90, 60, 1),
        Jpeg("mes photos/été 2019/photo 1.jpeg", 40, 70, 2),
        File("mes photos/été 2019/Noël/d.BMP", SmallBmp()),
    };
    Jpeg("mes photos/.cachées/e.jpg", 20, 20, 3);
    File("mes photos/notes.txt", {'x'});
    // The link points back to the folder being walked: followed, it would bring the same photos
    // again under boucle. It must add nothing, and neither must the hidden folder or the text
    // file.
    fs::create_directory_symlink(photos, photos / "été 2019" / "boucle");
    const fs::path out = dir_.Path() / "sortie" / "web";

    std::ostringstream first;
    const BatchCounts counts = RunBatch(Options({photos.string()}, out.string()), first, first, false);
    EXPECT_EQ(counts.converted, 3) << first.str();
    EXPECT_EQ(counts.skipped + counts.failed, 0) << first.str();
    // Names are relative to the folder given, so "mes photos" itself doesn't appear, and the .JPG,
    // .jpeg and .BMP sources alike end in _web.jpg.
    EXPECT_EQ(test::FileNamesUnder(out),
              (std::set<std::string>{"A_web.jpg", "été 2019/photo 1_web.jpg", "été 2019/Noël/d_web.jpg"}));
    for (const fs::path& photo : converted) {
        const fs::path web =
            out / photo.lexically_relative(photos).parent_path() / (photo.stem().string() + "_web.jpg");
        EXPECT_EQ(ReadWholeFile(web.string()),
                  test::WindowRouteExport(photo.string(), 600, 25, dir_.File("window.jpg")))
            << web;
    }

    std::ostringstream second;
    const BatchCounts again = RunBatch(Options({photos.string()}, out.string()), second, second, false);
    EXPECT_EQ(again.converted + again.failed, 0) << second.str();
    EXPECT_EQ(again.skipped, 3) << second.str();
    EXPECT_NE(second.str().find("été 2019/photo 1.jpeg : ignorée : déjà convertie : "), std::string::npos)
        << second.str();
}

TEST_F(BatchTree, ARerunBesideThePhotosTakesNoOutputForAPhoto) {
    const fs::path photos = dir_.Path() / "photos";
    Jpeg("photos/a.jpg", 30, 20, 1);
    Jpeg("photos/sub/b.jpeg", 20, 30, 2);
    std::ostringstream sink;
    EXPECT_EQ(RunBatch(Options({photos.string()}), sink, sink, false).converted, 2);
    BatchOptions rerun = Options({photos.string()});
    // Without this the rerun would skip the photos for having their versions, and the count would
    // tell nothing. With it, outputs taken for photos would raise the count from 2 to 4.
    rerun.overwrite = true;
    EXPECT_EQ(RunBatch(rerun, sink, sink, false).converted, 2) << "the photos again, not their outputs";
    EXPECT_EQ(test::FileNamesUnder(photos),
              (std::set<std::string>{"a.jpg", "a_web.jpg", "sub/b.jpeg", "sub/b_web.jpg"}));
}

// Photos of several folders meet on one name under the output folder: the first one converted
// takes it, whatever failed before it and whatever the threads; the later one fails, since its
// web version has no name of its own.
TEST_F(BatchTree, FirstPhotoConvertedTakesAContestedOutput) {
    // Two letters are no JPEG, so this photo fails, and it must do so without reserving p_web.jpg.
    // Each folder is an argument by itself, which is why the three photos share that name under
    // out.
    const fs::path broken = File("un/p.jpg", {'n', 'o'});
    const fs::path good = Jpeg("deux/p.jpg", 50, 40, 1);
    const fs::path late = Jpeg("trois/p.jpg", 40, 50, 2);
    const fs::path out = dir_.Path() / "out";
    BatchOptions options = Options(
        {(dir_.Path() / "un").string(), (dir_.Path() / "deux").string(), (dir_.Path() / "trois").string()},
        out.string());
    // More threads than photos, so the three may run at the same time; the winner must still
    // follow the order of the arguments.
    options.jobs = 4;
    std::ostringstream lines;
    const BatchCounts counts = RunBatch(options, lines, lines, false);
    EXPECT_EQ(counts.converted, 1);
    // The unreadable photo and the late one: a contested name is a failure, not a skip, when the
    // two photos are different files.
    EXPECT_EQ(counts.failed, 2);
    EXPECT_EQ(counts.skipped, 0);
    EXPECT_NE(lines.str().find(late.string() + " : échec : " + (out / "p_web.jpg").string() +
                               " est déjà le nom de la version web de " + good.string() +
                               " : deux photos de cette exécution mènent à ce nom\n"),
              std::string::npos)
        << lines.str();
    EXPECT_EQ(ReadWholeFile((out / "p_web.jpg").string()),
              test::WindowRouteExport(good.string(), 600, 25, dir_.File("window.jpg")));
}

// The tool itself, run in the photos' folder: names are compared once made absolute.
TEST_F(BatchTree, NamesMeetOnceMadeAbsolute) {
    const fs::path lower = Jpeg("a.jpg", 30, 20, 1);
    // These are two files where the file system tells case apart. Both lead to a_web.jpg, and the
    // ./ in the command makes the second output's name differ as text.
    Jpeg("a.JPG", 20, 30, 2);
    const std::string command =
        "cd '" + dir_.Path().string() + "' && " + VARNELIO_BATCH_EXE + " a.jpg ./a.JPG 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    // pclose returns a wait status, from which WEXITSTATUS takes the exit code: 1 here because a
    // photo failed, though another was converted.
    EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 1) << output;
    EXPECT_NE(output.find("./a.JPG : échec : ./a_web.jpg est déjà le nom de la version web de a.jpg"),
              std::string::npos)
        << output;
    EXPECT_TRUE(output.ends_with("1 convertie, 0 ignorée, 1 en échec\n")) << output;
    EXPECT_EQ(ReadWholeFile(dir_.File("a_web.jpg")),
              test::WindowRouteExport(lower.string(), 600, 25, dir_.File("window.jpg")));
}

// A photo given together with its folder is one photo: converted once, where the first mention
// puts it; the second mention is skipped as taken.
TEST_F(BatchTree, APhotoGivenWithItsFolderIsConvertedOnce) {
    const fs::path photo = Jpeg("photos/2019/a.jpg", 30, 20, 1);
    const fs::path out = dir_.Path() / "web";
    std::ostringstream lines;
    // The second argument reaches the same file by a path relative to the current folder, so
    // comparing the arguments as text wouldn't show that it is one photo.
    const BatchCounts counts =
        RunBatch(Options({(dir_.Path() / "photos").string(),
                          "./" + photo.lexically_relative(fs::current_path()).string()},
                         out.string()),
                 lines, lines, false);
    EXPECT_EQ(counts.converted, 1) << lines.str();
    EXPECT_EQ(counts.skipped, 1) << lines.str();
    EXPECT_EQ(test::FileNamesUnder(out), std::set<std::string>{"2019/a_web.jpg"});
    EXPECT_NE(lines.str().find(" : ignorée : " + (out / "2019" / "a_web.jpg").string() +
                               " est déjà la version web de " + photo.string()),
              std::string::npos)
        << lines.str();
}

// An output folder inside the photos' tree is never taken as photos, whatever the suffix of a
// later run.
TEST_F(BatchTree, AnOutputFolderInsideTheTreeIsNeverWalked) {
    const fs::path photos = dir_.Path() / "photos";
    Jpeg("photos/a.jpg", 30, 20, 1);
    const fs::path out = photos / "web";
    std::ostringstream lines;
    EXPECT_EQ(RunBatch(Options({photos.string()}, out.string()), lines, lines, false).converted, 1);
    BatchOptions other = Options({photos.string()}, out.string());
    // With a new suffix, a_web.jpg no longer has the name of an output of this run. Walked, it
    // would be converted to a_web_s.jpg and the count would be 2.
    other.name = NameTemplate::WithSuffix("_s");
    EXPECT_EQ(RunBatch(other, lines, lines, false).converted, 1) << lines.str();
    EXPECT_EQ(test::FileNamesUnder(photos), (std::set<std::string>{"a.jpg", "web/a_web.jpg", "web/a_s.jpg"}));
}

// Web versions stay web versions for later runs wherever they are: under another run's output
// folder, or moved away from their photo. Copied without their attributes, they are photos again.
TEST_F(BatchTree, AnEarlierRunsWebVersionsAreNeverTakenAsPhotos) {
    const fs::path photos = dir_.Path() / "photos";
    Jpeg("photos/a.jpg", 30, 20, 1);
    std::ostringstream lines;
    ASSERT_EQ(RunBatch(Options({photos.string()}, (photos / "web").string()), lines, lines, false).converted,
              1);
    // A null buffer of size 0 asks getxattr for the length alone; a negative result means the mark
    // can't be read, and the rest of the test depends on it.
    if (::getxattr((photos / "web/a_web.jpg").c_str(), "user.varnelio.web-version", nullptr, 0) < 0) {
        GTEST_SKIP() << "no extended attributes here";
    }
    // A rename keeps the file's extended attributes, so moved.jpg still carries the mark; the copy
    // is a new file without it, so copied.jpg is converted along with a.jpg.
    fs::rename(photos / "web/a_web.jpg", photos / "moved.jpg");
    fs::copy_file(photos / "moved.jpg", photos / "copied.jpg");
    BatchOptions other = Options({photos.string()}, (dir_.Path() / "elsewhere").string());
    other.name = NameTemplate::WithSuffix("_s");
    EXPECT_EQ(RunBatch(other, lines, lines, false).converted, 2) << lines.str();
    EXPECT_EQ(test::FileNamesUnder(dir_.Path() / "elsewhere"),
              (std::set<std::string>{"a_s.jpg", "copied_s.jpg"}));
}

// What a killed run left goes at the next run, in the output folders; a temporary file that a
// running program holds stays.
TEST_F(BatchTree, ARerunRemovesTheTemporaryFilesAKilledRunLeft) {
    const fs::path photos = dir_.Path() / "photos";
    Jpeg("photos/a.jpg", 30, 20, 1);
    Jpeg("photos/sub/b.jpg", 30, 20, 2);
    const fs::path out = dir_.Path() / "web";
    // Whatever format the killed run wrote.
    const std::vector<std::string> left = {
        "web/a_web.jpg.0123456789ab.tmp",  "web/sub/b_web.jpg.a0b1c2d3e4f5.tmp",
        "web/a_web.webp.0123456789ab.tmp", "web/sub/b_web-640.avif.0123456789ab.tmp",
        "web/a_web.jxl.a0b1c2d3e4f5.tmp",  "web/sub/" + std::string(238, 'c') + ".a0b1c2d3e4f5.tmp"};
    // The names end in a dot, twelve hexadecimal digits and .tmp. The longest has 238 + 1 + 12 + 4
    // = 255 characters, the most that common Linux file systems allow in a name.
    for (const std::string& name : left) {
        File(name, {'h', 'a', 'l', 'f'});
    }
    // The same ending doesn't suffice for removal: this file must survive in a folder the run
    // cleans.
    File("web/notes.0123456789ab.tmp", {'x'});
    File("photos/c_web.jpg.0123456789ab.tmp", {'x'});
    fs::create_directories(out / "sub");
    const UniqueFd folder(::open((out / "sub").c_str(), O_RDONLY | O_DIRECTORY));
    // This object lives to the end of the test, so the file is held during the batch and its name
    // is still there when the folder is listed.
    const TemporaryFile running(folder.Get(), "x_web.jpg.0123456789ab.tmp", 0600);
    ASSERT_TRUE(running);

    std::ostringstream lines;
    EXPECT_EQ(RunBatch(Options({photos.string()}, out.string()), lines, lines, false).converted, 2)
        << lines.str();
    EXPECT_EQ(test::FileNamesUnder(out),
              (std::set<std::string>{"a_web.jpg", "notes.0123456789ab.tmp", "sub/b_web.jpg",
                                     "sub/x_web.jpg.0123456789ab.tmp"}));
    EXPECT_TRUE(fs::exists(photos / "c_web.jpg.0123456789ab.tmp")) << "not an output folder of this run";
}

// A photo deeper than any path can name is read and written through its folders, beside it or
// under the output folder.
TEST_F(BatchTree, APhotoDeeperThanAPathCanNameIsConverted) {
    const std::string name(40, 'd');
    const std::vector<std::uint8_t> jpeg = ReadWholeFile(Jpeg("source.jpg", 30, 20, 1).string());
    UniqueFd at(::open(dir_.Path().c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_EQ(::mkdirat(at.Get(), "deep", 0700), 0);
    at = UniqueFd(::openat(at.Get(), "deep", O_RDONLY | O_DIRECTORY));
    // 120 folders of 40 letters, each with its slash, make 120 x 41 = 4920 characters, above
    // Linux's limit of 4096 for a path. So each level is made and opened from the one above, by
    // descriptor.
    for (int level = 0; level < 120; ++level) {
        ASSERT_EQ(::mkdirat(at.Get(), name.c_str(), 0700), 0);
        at = UniqueFd(::openat(at.Get(), name.c_str(), O_RDONLY | O_DIRECTORY));
    }
    const UniqueFd photo(::openat(at.Get(), "a.jpg", O_CREAT | O_WRONLY, 0600));
    ASSERT_EQ(::write(photo.Get(), jpeg.data(), jpeg.size()), static_cast<ssize_t>(jpeg.size()));

    const fs::path out = dir_.Path() / "web";
    // The first pass writes beside the photo, the second under out. That first version is in the
    // walked tree by then, and a count of 1 shows it isn't taken for a photo.
    for (const std::string& folder : {std::string(), out.string()}) {
        std::ostringstream lines;
        const BatchCounts counts =
            RunBatch(Options({(dir_.Path() / "deep").string()}, folder), lines, lines, false);
        EXPECT_EQ(counts.converted, 1) << lines.str().substr(lines.str().rfind(" : "));
    }
    const std::vector<std::uint8_t> expected =
        test::WindowRouteExport(dir_.File("source.jpg"), 600, 25, dir_.File("window.jpg"));
    struct stat info {};
    ASSERT_EQ(::fstatat(at.Get(), "a_web.jpg", &info, 0), 0);
    EXPECT_EQ(info.st_size, static_cast<off_t>(expected.size()));
    UniqueFd under(::open(out.c_str(), O_RDONLY | O_DIRECTORY));
    // The folder deep was the argument, so its name isn't repeated under out and the 120 levels
    // start at once. The loop ends early when a level can't be opened, and the assertion after it
    // reports that.
    for (int level = 0; level < 120 && under; ++level) {
        under = UniqueFd(::openat(under.Get(), name.c_str(), O_RDONLY | O_DIRECTORY));
    }
    ASSERT_TRUE(under);
    EXPECT_EQ(::fstatat(under.Get(), "a_web.jpg", &info, 0), 0);
    // Both trees are removed by rm before the test ends, since a single call can't name their
    // deepest files by full path.
    std::system(("rm -rf '" + (dir_.Path() / "deep").string() + "' '" + out.string() + "'").c_str());
}

// A walked folder swapped for a link to another folder while the batch runs: its photo fails
// and nothing is written into the link's target.
fs::path swappedFolder;
// The hook takes no arguments, so both paths reach it through these variables and must be set
// before the batch runs.
fs::path swapTarget;
void SwapFolderForALink() {
    // The hook may run more than once: when the link already stands, another call would move the
    // link itself.
    if (!fs::is_symlink(swappedFolder)) {
        fs::rename(swappedFolder, swappedFolder.parent_path() / "moved");
        fs::create_directory_symlink(swapTarget, swappedFolder);
    }
}

TEST_F(BatchTree, AFolderSwappedForALinkDuringTheRunRedirectsNothing) {
    const fs::path photos = dir_.Path() / "photos";
    Jpeg("photos/a/first.jpg", 200, 150, 1);
    Jpeg("photos/b/second.jpg", 20, 15, 2);
    swappedFolder = photos / "b";
    swapTarget = dir_.Path() / "elsewhere";
    fs::create_directories(swapTarget / "b");
    // A photo of the same name waits in the target: a run that followed the link would read it and
    // write second_web.jpg beside it.
    Jpeg("elsewhere/second.jpg", 20, 15, 3);
    SetBeforeFinalStepForTests(SwapFolderForALink);
    BatchOptions options = Options({photos.string()});
    // With one thread the photos are handled in turn: the hook swaps b while first.jpg is being
    // finished, before second.jpg is opened.
    options.jobs = 1;
    std::ostringstream lines;
    const BatchCounts counts = RunBatch(options, lines, lines, false);
    // The hook is removed before the checks, so it can't act on a later batch.
    SetBeforeFinalStepForTests(nullptr);
    EXPECT_EQ(counts.converted, 1) << lines.str();
    EXPECT_EQ(counts.failed, 1) << lines.str();
    EXPECT_NE(lines.str().find("second.jpg : échec : Impossible d'ouvrir le fichier " +
                               (photos / "b" / "second.jpg").string() +
                               " : son dossier a été déplacé ou remplacé depuis le parcours"),
              std::string::npos)
        << lines.str();
    EXPECT_EQ(test::FileNamesUnder(swapTarget), (std::set<std::string>{"second.jpg"}));
    EXPECT_EQ(test::FileNamesUnder(photos / "a"), (std::set<std::string>{"first.jpg", "first_web.jpg"}));
}

} // namespace
} // namespace varnelio
