/*
 * Builds real folder trees and checks which files CollectPhotos takes from them, in what order and
 * with what subfolder or failure. IsOutputName is tested on names alone, and OpenWalkedFolder on
 * folders that a walk has recorded and that may have changed since. Named supplies the settings,
 * and the PhotoWalk fixture supplies a tree that several tests share. The tests that need
 * restricted permissions or a low descriptor limit run the walk in a child process and read its
 * exit code.
 */
#include "jobs/PhotoWalk.h"

#include "encoders/BatchOutputFormats.h"
#include "formats/BatchPhotoFormats.h"
#include "jobs/BatchPlan.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnelio {
namespace {

// The batch's format tables, outputs named by the suffix, under the output folder when one is given.
JobSettings Named(std::string_view suffix = "_web", const std::string& outputDir = {}) {
    JobSettings settings;
    settings.formats = BatchPhotoFormats();
    settings.outputFormats = BatchOutputFormats();
    settings.name = NameTemplate::WithSuffix(suffix);
    settings.outputDir = outputDir;
    return settings;
}

namespace fs = std::filesystem;

// A tree with what a real photo folder holds: names with spaces, accents and upper-case
// extensions, hidden files and folders, other files, earlier outputs, links and a FIFO.
class PhotoWalk : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"b.jpg", "A.JPG", "c.bmp", "notes.txt", "sans extension", ".cachée.jpg",
                                 "b_web.jpg", "b_web.jpeg", "b_s.jpg", "été 2019/photo 1.jpeg",
                                 "été 2019/sub/d.Bmp", "été 2019/sub/d_web.jpg", ".cache/e.jpg", "z/f.jpg"}) {
            fs::create_directories((root_ / name).parent_path());
            // One byte is no picture, yet these files are expected in the results: the walk
            // chooses by name and leaves the contents to later steps.
            std::ofstream(root_ / name) << "x";
        }
        // This link leads back to the tree's own root, so a walk that followed folder links would
        // go round in it.
        fs::create_directory_symlink(root_, root_ / "boucle");
        fs::create_directory_symlink(root_ / "z", root_ / "lien vers z");
        fs::create_symlink(root_ / "b.jpg", root_ / "lien.jpg");
        // The broken link and the FIFO below have a photo's extension but appear in none of the
        // expected lists, whereas lien.jpg, a link to a real file, does.
        fs::create_symlink(root_ / "absent.jpg", root_ / "cassé.jpg");
        ASSERT_EQ(::mkfifo((root_ / "tube.jpg").c_str(), 0600), 0);
    }

    // Flattens each input to "subfolder|path from the root", with " !" appended when it carries a
    // failure. For example, the file in z gives "z|z/f.jpg" in a recursive walk.
    std::vector<std::string> Collect(std::vector<std::string> arguments, bool recursive,
                                     const char* suffix = "_web") {
        std::vector<std::string> seen;
        for (const BatchInput& input : CollectPhotos(arguments, recursive, Named(suffix))) {
            // lexically_relative works on the text only, so a path through a link keeps the link's
            // name instead of its target's.
            const std::string relative = fs::path(input.photo).lexically_relative(root_).string();
            seen.push_back(input.subfolder + "|" + relative + (input.failure.empty() ? "" : " !"));
        }
        return seen;
    }

    test::TempDir dir_;
    // Initialised from dir_, which must therefore be declared first. The tree sits one level below
    // the temporary folder, so tests can put links and moved folders beside it.
    fs::path root_ = dir_.Path() / "photos";
};

TEST_F(PhotoWalk, TakesThePhotosOfAFolderInNameOrder) {
    // b_web.jpg is passed over as the output of b.jpg. b_web.jpeg stays, because outputs are
    // written with .jpg and not .jpeg.
    EXPECT_EQ(
        Collect({root_.string()}, false),
        (std::vector<std::string>{"|A.JPG", "|b.jpg", "|b_s.jpg", "|b_web.jpeg", "|c.bmp", "|lien.jpg"}));
}

TEST_F(PhotoWalk, RecursiveWalkKeepsSubfoldersAndFollowsNoFolderLink) {
    // d_web.jpg is passed over beside d.Bmp, whose extension differs in both format and case. The
    // folder "été 2019" comes after z because its first letter is encoded in UTF-8 with bytes
    // above those of ASCII.
    EXPECT_EQ(Collect({root_.string()}, true),
              (std::vector<std::string>{"|A.JPG", "|b.jpg", "|b_s.jpg", "|b_web.jpeg", "|c.bmp", "|lien.jpg",
                                        "z|z/f.jpg", "été 2019|été 2019/photo 1.jpeg",
                                        "été 2019/sub|été 2019/sub/d.Bmp"}));
}

TEST_F(PhotoWalk, OutputsAreThoseOfTheSuffixGiven) {
    // With the suffix _s the roles change: b_s.jpg is now the output of b.jpg, and b_web.jpg is an
    // ordinary photo.
    const std::vector<std::string> seen = Collect({root_.string()}, false, "_s");
    EXPECT_EQ(seen, (std::vector<std::string>{"|A.JPG", "|b.jpg", "|b_web.jpeg", "|b_web.jpg", "|c.bmp",
                                              "|lien.jpg"}));
}

TEST_F(PhotoWalk, ArgumentsAreTakenAsTheyStandAndFolderLinksGivenAreWalked) {
    // Files named as arguments skip the filters of the walk: a text file, an output, a hidden file
    // and even an absent one are taken, in the order given and without a failure at this stage.
    // The subfolder counts from the argument, so f.jpg has an empty one.
    EXPECT_EQ(Collect({(root_ / "notes.txt").string(), (root_ / "b_web.jpg").string(),
                       (root_ / ".cachée.jpg").string(), (root_ / "absent.bmp").string(),
                       (root_ / "lien vers z").string()},
                      true),
              (std::vector<std::string>{"|notes.txt", "|b_web.jpg", "|.cachée.jpg", "|absent.bmp",
                                        "|lien vers z/f.jpg"}));
}

// Names lead back to a photo through the template, whatever its fields hold; a template without
// {nom}, or a name that would be its photo's own, leads to none.
TEST(PhotoWalkNames, OutputsOfEveryFormatLeadBackToTheirPhoto) {
    // Stands for the question whether a photo with this stem exists. The dash in IMG-2 matters: a
    // name cannot simply be split at its first dash.
    const auto isA = [](std::string_view stem) { return stem == "a" || stem == "IMG-2"; };
    // A size may follow the expanded template, as one number or as width x height.
    for (const char* name : {"a_web.jpg", "a_web.webp", "a_web.avif", "a_web.jxl", "a_web-640.jpg",
                             "a_web-32.avif", "a_web-1200x630.jpg"}) {
        EXPECT_TRUE(IsOutputName(name, NameTemplate(), BatchOutputFormats(), isA)) << name;
    }
    // Each name breaks one part of the pattern: the extension or its case, an empty stem, a
    // missing suffix, or an incomplete size.
    for (const char* name : {"a_web.jpeg", "a_web.JPG", "a_web.png", "_web.webp", "a.webp", "a_web-.jpg",
                             "a-640.jpg", "_web-640.jpg", "a_web-x630.jpg", "a_web-12x.jpg"}) {
        EXPECT_FALSE(IsOutputName(name, NameTemplate(), BatchOutputFormats(), isA)) << name;
    }
    // In IMG-2-600x450-1200x630.webp the template accounts for 600x450, and the rest is the size
    // added after it. When {nom} occurs twice, both places must hold the same stem: aa matches,
    // aIMG-2 does not.
    const struct {
        const char* nameTemplate;
        const char* name;
        bool output;
    } cases[] = {
        {"{date}_{nom}", "2021-06-05_a.jpg", true},
        {"{date}_{nom}", "2021-6-05_a.jpg", false},
        {"{date}_{nom}", "2021-06-05_b.jpg", false},
        {"{nom}-{largeur}x{hauteur}", "a-600x450.jpg", true},
        {"{nom}-{largeur}x{hauteur}", "a-600x.jpg", false},
        {"{nom}-{largeur}x{hauteur}", "IMG-2-600x450.webp", true},
        {"{nom}-{largeur}x{hauteur}", "IMG-2-600x450-1200x630.webp", true},
        {"{nom}_{taille}_q{qualite}.{format}", "a_1200x630_q25.jpeg.jpg", true},
        {"{nom}_{taille}_q{qualite}.{format}", "a_1200x630_q25.png.jpg", false},
        {"{nom}{{x}}", "a{x}.avif", true},
        {"{nom}{nom}", "aa.jpg", true},
        {"{nom}{nom}", "aIMG-2.jpg", false},
        {"{date}", "2021-06-05.jpg", false},
        {"{nom}", "a.jpg", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOutputName(c.name, NameTemplate(c.nameTemplate), BatchOutputFormats(), isA), c.output)
            << c.nameTemplate << " " << c.name;
    }
}

// The walk runs in a child that is an ordinary user when the tests run as root, since
// permissions do not bind root.
TEST_F(PhotoWalk, AFolderThatCannotBeReadIsReportedOnce) {
    // Others get the right to pass through the temporary folder; without it, a child running as
    // another user could not reach the tree at all.
    fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(root_ / "z", fs::perms::none);
    const test::ChildEnd end = test::RunInChild(
        [&] {
            const std::vector<BatchInput> inputs = CollectPhotos({root_.string()}, true, Named());
            std::vector<const BatchInput*> failed;
            for (const BatchInput& input : inputs) {
                if (!input.failure.empty()) {
                    failed.push_back(&input);
                }
            }
            // The child reports through its exit code, which the parent checks below; each number
            // stands for one kind of failure.
            if (failed.size() != 1) {
                return 1;
            }
            if (failed[0]->photo != (root_ / "z").string()) {
                return 2;
            }
            return failed[0]->failure == "Impossible de lire le dossier : permission refusée" ? 0 : 3;
        },
        test::ChildRights::AsOrdinaryUser);
    // Restored before the assertions, since an ASSERT leaves the test at once and an ordinary user
    // could not clear a folder without permissions.
    fs::permissions(root_ / "z", fs::perms::owner_all);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0) << "1: not reported exactly once, 2: another path reported, 3: another message";
}

TEST_F(PhotoWalk, TheOutputFolderIsNeverWalked) {
    fs::create_directories(root_ / "web" / "z");
    std::ofstream(root_ / "web" / "a_web.jpg") << "x";
    std::ofstream(root_ / "web" / "z" / "f_web.jpg") << "x";
    fs::create_directory_symlink(root_ / "web", dir_.Path() / "sortie");
    // The same output folder is given directly, through a link outside the tree, and by a path
    // with "..", so comparing path texts would not be enough to recognise it.
    for (const fs::path& out : {root_ / "web", dir_.Path() / "sortie", root_ / "z" / ".." / "web"}) {
        // The suffix _s makes the _web files count as photos, so those in the output folder would
        // show up if the walk went in.
        const std::vector<BatchInput> inputs =
            CollectPhotos({root_.string()}, true, Named("_s", out.string()));
        for (const BatchInput& input : inputs) {
            EXPECT_EQ(input.photo.find("/web/"), std::string::npos) << input.photo << " under " << out;
        }
        // The nine photos of the recursive walk with _web, less b_s.jpg, plus b_web.jpg and
        // d_web.jpg.
        EXPECT_EQ(inputs.size(), 10u) << out;
    }
}

// A chain of folders deeper than a path can name (PATH_MAX), each holding other files, walked with
// fewer descriptors allowed than there are levels: the walk holds neither whole paths nor one
// descriptor per level it has finished with.
TEST(DeepWalk, ATreeDeeperThanAPathAndTheDescriptorLimit) {
    test::TempDir dir;
    // 400 levels of 40 letters and a slash make 16,400 characters, well beyond the 4096 of
    // PATH_MAX on Linux.
    constexpr int kLevels = 400;
    const std::string name(40, 'd');
    {
        // The tree is built relative to an open descriptor, since a full path to the deeper levels
        // would be too long for the system calls.
        UniqueFd at(::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY));
        for (int level = 0; level < kLevels; ++level) {
            for (int i = 0; i < 5; ++i) {
                ::close(::openat(at.Get(), ("notes " + std::to_string(i) + ".txt").c_str(),
                                 O_CREAT | O_WRONLY, 0600));
            }
            ASSERT_EQ(::mkdirat(at.Get(), name.c_str(), 0700), 0);
            // The next folder is opened through the current one before the assignment replaces
            // that descriptor, so the builder holds at most two levels at a time.
            at = UniqueFd(::openat(at.Get(), name.c_str(), O_RDONLY | O_DIRECTORY));
            ASSERT_TRUE(at);
        }
        ::close(::openat(at.Get(), "bottom.jpg", O_CREAT | O_WRONLY, 0600));
    }
    const test::ChildEnd end = test::RunInChild([&] {
        // 64 descriptors against 400 levels. The limit is set in the child, so the test process
        // keeps its own.
        const rlimit few{64, 64};
        setrlimit(RLIMIT_NOFILE, &few);
        const std::vector<BatchInput> inputs = CollectPhotos({dir.Path().string()}, true, Named());
        // Checked first, because the lines below index the input and dereference its folder.
        if (inputs.size() != 1 || !inputs[0].failure.empty() || !inputs[0].folder) {
            return 1;
        }
        // The photo's path is recorded in full although it is too long to be opened as it stands;
        // the file is reached through its folder instead.
        if (inputs[0].name != "bottom.jpg" || inputs[0].photo.size() <= PATH_MAX) {
            return 2;
        }
        // Opened again, name by name, from the argument down.
        const UniqueFd folder = OpenWalkedFolder(*inputs[0].folder);
        struct stat info {};
        return folder && ::fstatat(folder.Get(), "bottom.jpg", &info, 0) == 0 ? 0 : 3;
    });
    EXPECT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0) << "1: not found once, 2: wrong name or path, 3: not opened again";
    // The system's own tool goes as deep as needed.
    std::system(("rm -rf '" + dir.Path().string() + "'").c_str());
}

// A walked folder swapped for a link to another one after the walk is not opened again: nothing
// meant for it can land in the link's target.
TEST_F(PhotoWalk, AFolderReplacedAfterTheWalkIsNotOpenedAgain) {
    const std::vector<BatchInput> inputs = CollectPhotos({root_.string()}, true, Named());
    const auto walked = std::find_if(inputs.begin(), inputs.end(),
                                     [](const BatchInput& input) { return input.name == "photo 1.jpeg"; });
    ASSERT_NE(walked, inputs.end());
    ASSERT_TRUE(walked->folder);
    EXPECT_EQ(walked->folder->Path(), (root_ / "été 2019").string());
    EXPECT_EQ(walked->folder->Subfolder(), "été 2019");
    // Shows that the folder opens while nothing has changed, so the refusals below come from the
    // replacements.
    EXPECT_TRUE(OpenWalkedFolder(*walked->folder));

    // The link leads to the very folder that was walked, only moved, and is still refused: passing
    // through a link is enough.
    fs::rename(root_ / "été 2019", dir_.Path() / "ailleurs");
    fs::create_directory_symlink(dir_.Path() / "ailleurs", root_ / "été 2019");
    EXPECT_FALSE(OpenWalkedFolder(*walked->folder)) << "through a link";
    fs::remove(root_ / "été 2019");
    fs::create_directory(root_ / "été 2019");
    EXPECT_FALSE(OpenWalkedFolder(*walked->folder)) << "another folder of that name";
    // Reads the errno left by the last OpenWalkedFolder, so no call that could change it may come
    // between them.
    EXPECT_EQ(errno, ESTALE);
}

// With a short suffix, a photo whose name happens to end like an output is still a photo; an
// output is passed over only beside the photo it was made from.
TEST(ShortSuffix, OnlyOutputsBesideTheirPhotoArePassedOver) {
    test::TempDir dir;
    for (const char* name : {"IMG_0001.jpg", "IMG_00011.jpg", "photos.jpg", "vacances.JPG",
                             "vacances_web.jpg", "orpheline_web.jpg", "scan.bmp", "scan1.jpg"}) {
        std::ofstream(dir.Path() / name) << "x";
    }
    const auto names = [&](const char* suffix) {
        std::vector<std::string> seen;
        for (const BatchInput& input : CollectPhotos({dir.Path().string()}, false, Named(suffix))) {
            seen.push_back(input.name);
        }
        return seen;
    };
    // IMG_00011.jpg and scan1.jpg are another photo's stem plus "1", so they are passed over. The
    // photo may have another extension, as scan.bmp does.
    EXPECT_EQ(names("1"), (std::vector<std::string>{"IMG_0001.jpg", "orpheline_web.jpg", "photos.jpg",
                                                    "scan.bmp", "vacances.JPG", "vacances_web.jpg"}));
    // photos.jpg would be the output of a photo.jpg, but there is none beside it, so it stays.
    EXPECT_EQ(names("s"),
              (std::vector<std::string>{"IMG_0001.jpg", "IMG_00011.jpg", "orpheline_web.jpg", "photos.jpg",
                                        "scan.bmp", "scan1.jpg", "vacances.JPG", "vacances_web.jpg"}));
    // Only vacances_web.jpg has its photo here; orpheline_web.jpg has none and is taken.
    EXPECT_EQ(names("_web"),
              (std::vector<std::string>{"IMG_0001.jpg", "IMG_00011.jpg", "orpheline_web.jpg", "photos.jpg",
                                        "scan.bmp", "scan1.jpg", "vacances.JPG"}));
}

} // namespace
} // namespace varnelio
