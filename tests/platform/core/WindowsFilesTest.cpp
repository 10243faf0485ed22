// The file services on Windows: UTF-8 names reaching the system as UTF-16, writes that never
// leave a half-written file nor take another's name, temporary files that go with their writer.
#include "platform/core/Exceptions.h"
#include "platform/core/FileBytes.h"
#include "platform/core/FilePaths.h"
#include "platform/core/FileWriting.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/core/UniqueFd.h"
#include "platform/core/WebVersionMark.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <windows.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

// The two contents differ in length as well as in bytes, so a partly overwritten file would equal
// neither.
const std::vector<std::uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<std::uint8_t> kNew = {'n', 'e', 'w', '!'};

// Gives every name in the folder, so comparing the whole set also reveals a temporary file left
// behind.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(PathOf(folder))) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class WindowsFiles : public ::testing::Test {
protected:
    // The folder itself has accents, a long dash and spaces, so each test sends such a name
    // through the calls, even when its file has a plain one.
    std::string Folder() const { return dir_.Path().string() + "/Zoë été — 2026"; }
    void SetUp() override { fs::create_directories(PathOf(Folder())); }
    test::TempDir dir_;
};

TEST_F(WindowsFiles, AccentedNamesAreWrittenAndReadBackAsTheSystemNamesThem) {
    const std::string path = Folder() + "/été — 2026.jpg";
    WriteFile(path, kNew);
    // Reading back through the same conversion would succeed even if both directions were wrong in
    // the same way, hence the direct question to the system below.
    EXPECT_EQ(ReadWholeFile(path), kNew);
    // The system's own (UTF-16) name is the one the program meant.
    const DWORD attributes = GetFileAttributesW(PathOf(path).wstring().c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Names(Folder()), std::set<std::string>{"été — 2026.jpg"});
}

TEST_F(WindowsFiles, KeepingAnExistingFileFailsAndLeavesItAndNoTemporaryFile) {
    const std::string path = Folder() + "/a_web.jpg";
    WriteFile(path, kOld);
    // Keep refuses to replace: the call throws, the old bytes stay, and the set of names shows
    // that the temporary file is gone. The plain WriteFile further down replaces the same file.
    EXPECT_THROW(WriteFile(path, kNew, {.existing = ExistingFile::Keep}), EFileExists);
    EXPECT_EQ(ReadWholeFile(path), kOld);
    EXPECT_EQ(Names(Folder()), std::set<std::string>{"a_web.jpg"});
    WriteFile(path, kNew);
    EXPECT_EQ(ReadWholeFile(path), kNew);
    EXPECT_EQ(Names(Folder()), std::set<std::string>{"a_web.jpg"});
}

TEST_F(WindowsFiles, AReadOnlyFileIsNotReplaced) {
    const std::string path = Folder() + "/lu.jpg";
    WriteFile(path, kOld);
    ASSERT_TRUE(SetFileAttributesW(PathOf(path).wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_THROW(WriteFile(path, kNew), EFCreateError);
    EXPECT_EQ(ReadWholeFile(path), kOld);
    // Windows won't delete a read-only file, so the attribute is cleared before the test folder is
    // cleaned up.
    SetFileAttributesW(PathOf(path).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFiles, TheModificationTimeIsSetBeforeTheNameIsTaken) {
    const std::string path = Folder() + "/daté.jpg";
    FileTime future;
    // The value also needs more than 32 bits: cut to its low 32 bits it would read back as
    // 1823857408.
    future.seconds = 10413792000; // 2300-01-01, past what a file_time_type holds
    WriteFile(path, kNew, {.modified = future});
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, future.seconds);
}

TEST_F(WindowsFiles, ATemporaryFileGoesWithItsWriterAndIsLockedWhileItLives) {
    const UniqueFd folder(::openat(AT_FDCWD, Folder().c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(folder);
    const char* name = "a_web.jpg.0123456789ab.tmp";
    {
        // The inner block sets the file's lifetime: it is locked while the block runs, and its
        // destructor removes it at the closing brace, so the folder is then empty.
        TemporaryFile file(folder.Get(), name, 0666);
        ASSERT_TRUE(file);
        EXPECT_FALSE(RemoveStaleTemporaryFile(folder.Get(), name));
    }
    EXPECT_TRUE(Names(Folder()).empty());
    // One left by a power cut: nothing holds it.
    std::ofstream(PathOf(Folder() + "/" + name)) << "x";
    EXPECT_TRUE(IsTemporaryFileName(name));
    // The same name that was refused above is now accepted, because this file was written by a
    // plain stream that is already closed.
    EXPECT_TRUE(RemoveStaleTemporaryFile(folder.Get(), name));
    EXPECT_TRUE(Names(Folder()).empty());
}

TEST_F(WindowsFiles, TheWebVersionMarkIsKeptWhereTheVolumeKeepsStreams) {
    const std::string path = Folder() + "/marquée_web.jpg";
    WriteFile(path, kNew, {.markAsWebVersion = true});
    // An unmarked neighbour, so that a check which always answers yes would fail.
    WriteFile(Folder() + "/photo.jpg", kNew);
    const UniqueFd folder(::openat(AT_FDCWD, Folder().c_str(), O_RDONLY | O_DIRECTORY));
    DWORD flags = 0;
    // If the call fails, flags stays 0 and the positive check is left out, as on a volume without
    // named streams.
    GetVolumeInformationW(L"C:\\", nullptr, 0, nullptr, nullptr, &flags, nullptr, 0);
    EXPECT_FALSE(IsMarkedWebVersion(folder.Get(), "photo.jpg"));
    if ((flags & FILE_NAMED_STREAMS) != 0) {
        EXPECT_TRUE(IsMarkedWebVersion(folder.Get(), "marquée_web.jpg"));
    }
    // The mark must not change the photo's own bytes.
    EXPECT_EQ(ReadWholeFile(path), kNew);
}

TEST_F(WindowsFiles, AFolderOpensThroughItsHandleAndALinkToOneIsNotFollowed) {
    const std::string inside = Folder() + "/dedans";
    fs::create_directories(PathOf(inside));
    const UniqueFd folder(::openat(AT_FDCWD, Folder().c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(folder);
    // The name is resolved from the folder's handle. O_NOFOLLOW refuses links only, so a real
    // folder still opens.
    const UniqueFd sub(::openat(folder.Get(), "dedans", O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
    EXPECT_TRUE(sub);
    struct stat info {};
    // With AT_SYMLINK_NOFOLLOW the entry itself is described: a folder here, and further down a
    // link rather than the folder it points to.
    ASSERT_EQ(fstatat(folder.Get(), "dedans", &info, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Wine 8 makes no reparse points: its CreateSymbolicLinkW says yes and makes nothing.
    const std::wstring link = PathOf(Folder() + "/lien").wstring();
    // Success is believed only if the link can then be found, so both the return value and the
    // attributes are checked.
    if (!CreateSymbolicLinkW(link.c_str(), PathOf(inside).wstring().c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // Skipping returns from the test at once, so the checks on the real folder above have
        // already run.
        GTEST_SKIP() << "this system makes no symbolic links";
    }
    ASSERT_EQ(fstatat(folder.Get(), "lien", &info, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_FALSE(UniqueFd(::openat(folder.Get(), "lien", O_RDONLY | O_DIRECTORY | O_NOFOLLOW)));
    // errno must still hold the reason from openat, so no other call should come between these two
    // checks.
    EXPECT_EQ(errno, ELOOP);
}

TEST_F(WindowsFiles, AWholeFileIsReadOnBothArchitectures) {
    // The size limit once wrapped to 0 where size_t has 32 bits, and every read failed.
    const std::string path = Folder() + "/photo.jpg";
    std::vector<std::uint8_t> bytes(200000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Multiplying by 7 runs through all 256 byte values in every 256 bytes. That includes 10,
        // 13 and 26, which a Windows file opened in text mode would alter or take for its end.
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    WriteFile(path, bytes);
    // Compares length and content together, so a short read fails as well.
    EXPECT_EQ(ReadWholeFile(path), bytes);
}

} // namespace
} // namespace varnelio
