/*
 * Checks which paths CollectPhotos returns, in which order, and which subfolder each one carries.
 * SetUp builds the same tree in a fresh temporary folder for each test. Collect flattens the
 * results into strings, so a single vector comparison covers selection, order, subfolder and
 * failure. The permission test calls CollectPhotos directly in a child process and reports through
 * its exit code.
 */
#include "PhotoWalk.h"
#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

// A tree with what a real photo folder holds: names with spaces, accents and upper-case
// extensions, hidden files and folders, other files, earlier outputs, links and a FIFO.
class PhotoWalk : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"b.jpg", "A.JPG", "c.bmp", "notes.txt", "sans extension", ".cachée.jpg",
                                 "b_web.jpg", "b_web.jpeg", "b_s.jpg", "été 2019/photo 1.jpeg",
                                 "été 2019/sub/d.Bmp", "été 2019/sub/d_web.jpg", ".cache/e.jpg", "z/f.jpg"}) {
            // An ofstream creates no folders, so the parent has to exist first. The content is no
            // image: the walk has to choose without decoding.
            fs::create_directories((root_ / name).parent_path());
            std::ofstream(root_ / name) << "x";
        }
        // This link points back to the root, so a walk that followed it would meet the same tree
        // again inside itself.
        fs::create_directory_symlink(root_, root_ / "boucle");
        fs::create_directory_symlink(root_ / "z", root_ / "lien vers z");
        fs::create_symlink(root_ / "b.jpg", root_ / "lien.jpg");
        // A dangling link and a FIFO both carry a photo's extension, yet neither appears in the
        // expected lists.
        fs::create_symlink(root_ / "absent.jpg", root_ / "cassé.jpg");
        ASSERT_EQ(::mkfifo((root_ / "tube.jpg").c_str(), 0600), 0);
    }

    std::vector<std::string> Collect(std::vector<std::string> arguments, bool recursive,
                                     const char* suffix = "_web") {
        std::vector<std::string> seen;
        for (const BatchInput& input : CollectPhotos(arguments, recursive, suffix)) {
            // The path is made relative by its text alone, without resolving links, so "lien vers
            // z/f.jpg" keeps the link's name. The entry reads "subfolder|path", with " !" added on
            // failure.
            const std::string relative = fs::path(input.photo).lexically_relative(root_).string();
            seen.push_back(input.subfolder + "|" + relative + (input.failure.empty() ? "" : " !"));
        }
        return seen;
    }

    test::TempDir dir_;
    // Initialized from dir_, which must therefore stay declared before it.
    fs::path root_ = dir_.Path() / "photos";
};

TEST_F(PhotoWalk, TakesThePhotosOfAFolderInNameOrder) {
    EXPECT_EQ(
        Collect({root_.string()}, false),
        (std::vector<std::string>{"|A.JPG", "|b.jpg", "|b_s.jpg", "|b_web.jpeg", "|c.bmp", "|lien.jpg"}));
}

TEST_F(PhotoWalk, RecursiveWalkKeepsSubfoldersAndFollowsNoFolderLink) {
    // Names sort by bytes: "A" comes before "b", and "été" after "z" because its first UTF-8 byte
    // is 0xC3.
    EXPECT_EQ(Collect({root_.string()}, true),
              (std::vector<std::string>{"|A.JPG", "|b.jpg", "|b_s.jpg", "|b_web.jpeg", "|c.bmp", "|lien.jpg",
                                        "z|z/f.jpg", "été 2019|été 2019/photo 1.jpeg",
                                        "été 2019/sub|été 2019/sub/d.Bmp"}));
}

TEST_F(PhotoWalk, OutputsAreThoseOfTheSuffixGiven) {
    const std::vector<std::string> seen = Collect({root_.string()}, false, "_s");
    // With "_s", b_s.jpg is the one left out and b_web.jpg comes back as an ordinary photo.
    EXPECT_EQ(seen, (std::vector<std::string>{"|A.JPG", "|b.jpg", "|b_web.jpeg", "|b_web.jpg", "|c.bmp",
                                              "|lien.jpg"}));
}

TEST_F(PhotoWalk, ArgumentsAreTakenAsTheyStandAndFolderLinksGivenAreWalked) {
    EXPECT_EQ(Collect({(root_ / "notes.txt").string(), (root_ / "b_web.jpg").string(),
                       (root_ / ".cachée.jpg").string(), (root_ / "absent.bmp").string(),
                       (root_ / "lien vers z").string()},
                      true),
              (std::vector<std::string>{"|notes.txt", "|b_web.jpg", "|.cachée.jpg", "|absent.bmp",
                                        "|lien vers z/f.jpg"}));
}

// The walk runs in a child that is an ordinary user when the tests run as root, since
// permissions do not bind root.
TEST_F(PhotoWalk, AFolderThatCannotBeReadIsReportedOnce) {
    // The child needs search permission on the temporary folder to reach the tree below it.
    fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(root_ / "z", fs::perms::none);
    const test::ChildEnd end = test::RunInChild(
        [&] {
            const std::vector<BatchInput> inputs = CollectPhotos({root_.string()}, true, "_web");
            std::vector<const BatchInput*> failed;
            for (const BatchInput& input : inputs) {
                if (!input.failure.empty()) {
                    failed.push_back(&input);
                }
            }
            if (failed.size() != 1) {
                return 1;
            }
            if (failed[0]->photo != (root_ / "z").string()) {
                return 2;
            }
            return failed[0]->failure == "Impossible de lire le dossier : permission refusée" ? 0 : 3;
        },
        test::ChildRights::AsOrdinaryUser);
    // Restored before the assertions, because a failing ASSERT_TRUE returns at once and would
    // leave the folder closed.
    fs::permissions(root_ / "z", fs::perms::owner_all);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0) << "1: not reported exactly once, 2: another path reported, 3: another message";
}

} // namespace
} // namespace varnelio
