/*
 * Follows temporary files from their creation to their removal or final name. A file is stale when
 * its name has the program's form, it is a plain file and nobody holds its lock. The tests
 * therefore set up each kind of holder, including a child process, and look at what
 * RemoveStaleTemporaryFile takes away.
 */
#include "platform/core/TemporaryFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryFile, AnEmptyOneHasNoName) {
    test::TempDir dir;
    const UniqueFd folder(open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY));
    // The folder in the name doesn't exist, so creation fails and the object stays empty.
    const TemporaryFile file(folder.Get(), "missing/a.tmp", 0600);
    EXPECT_FALSE(file);
    EXPECT_STREQ(file.Name(), "");
}

TEST(TemporaryFile, NamesOfTheProgramsOwnTemporaryFiles) {
    // The form is a non-empty stem, a dot, twelve lower-case hexadecimal digits and ".tmp".
    for (const char* name : {"a_web.jpg.0123456789ab.tmp", "x.000000000000.tmp", "é.ffffffffffff.tmp"}) {
        EXPECT_TRUE(IsTemporaryFileName(name)) << name;
    }
    // In turn: no stem, capital digits, eleven digits, a dash for the dot, a trailing character,
    // and two names without digits.
    for (const char* name :
         {".0123456789ab.tmp", "a_web.jpg.0123456789AB.tmp", "a_web.jpg.0123456789a.tmp",
          "a_web.jpg-0123456789ab.tmp", "a_web.jpg.0123456789ab.tmp~", "notes.tmp", "a.jpg"}) {
        EXPECT_FALSE(IsTemporaryFileName(name)) << name;
    }
}

// What a killed program left is removed; a temporary file still being written (by this program or
// another) is not, nor what is not a plain file of ours.
TEST(TemporaryFile, OnlyStaleOnesAreRemoved) {
    test::TempDir dir;
    const UniqueFd folder(open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY));
    std::ofstream(dir.File("left.jpg.0123456789ab.tmp")) << "half";
    fs::create_directory(dir.File("folder.jpg.0123456789ab.tmp"));
    fs::create_symlink("left.jpg.0123456789ab.tmp", dir.File("link.jpg.0123456789ab.tmp"));
    const TemporaryFile live(folder.Get(), "live.jpg.0123456789ab.tmp", 0600);
    ASSERT_TRUE(live);

    // Another program writing: its lock is held in a child until the test is done.
    std::ofstream(dir.File("other.jpg.0123456789ab.tmp")) << "half";
    // The child reports on the first pipe that it holds the lock, and waits on the second for
    // leave to end.
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Opened anew after the fork, so the lock belongs to the child's own open file and not to
        // one shared with the parent.
        const int fd = open(dir.File("other.jpg.0123456789ab.tmp").c_str(), O_RDONLY);
        flock(fd, LOCK_EX);
        char c = 0;
        static_cast<void>(write(ready[1], "r", 1) + read(done[0], &c, 1));
        // Leaves without running destructors, which would delete the parent's folder and live
        // file.
        _exit(0);
    }
    char c = 0;
    // Without this wait the loop could reach the file before the child has locked it.
    ASSERT_EQ(read(ready[0], &c, 1), 1);

    std::vector<std::string> removed;
    for (const char* name :
         {"left.jpg.0123456789ab.tmp", "folder.jpg.0123456789ab.tmp", "link.jpg.0123456789ab.tmp",
          "live.jpg.0123456789ab.tmp", "other.jpg.0123456789ab.tmp"}) {
        if (RemoveStaleTemporaryFile(folder.Get(), name)) {
            removed.push_back(name);
        }
    }
    // Sent only after the loop, since the child's lock goes when it exits.
    ASSERT_EQ(write(done[1], "d", 1), 1);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(removed, std::vector<std::string>{"left.jpg.0123456789ab.tmp"});
    EXPECT_TRUE(fs::exists(dir.File("live.jpg.0123456789ab.tmp")));
    EXPECT_TRUE(fs::exists(dir.File("other.jpg.0123456789ab.tmp")));
}

// A temporary file keeps its lock after its descriptor is closed, until it takes its name.
TEST(TemporaryFile, StaysLockedUntilItIsKept) {
    test::TempDir dir;
    const UniqueFd folder(open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY));
    TemporaryFile file(folder.Get(), "out.jpg.0123456789ab.tmp", 0600);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file.CloseDescriptor());
    EXPECT_FALSE(RemoveStaleTemporaryFile(folder.Get(), file.Name()));
    ASSERT_EQ(renameat(folder.Get(), file.Name(), folder.Get(), "out.jpg"), 0);
    // Called once the rename has succeeded, and it ends the hold on the file.
    file.Keep();
    // Back under a temporary name, the same file can now be removed, so it was the lock that
    // protected it before.
    ASSERT_EQ(renameat(folder.Get(), "out.jpg", folder.Get(), "again.jpg.0123456789ab.tmp"), 0);
    EXPECT_TRUE(RemoveStaleTemporaryFile(folder.Get(), "again.jpg.0123456789ab.tmp"));
}

} // namespace
} // namespace varnelio
