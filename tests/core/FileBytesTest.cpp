/*
 * Checks reading a file whole and replacing it whole, on a POSIX system and in a fresh temporary
 * folder for each test. Replacement is held to one rule throughout: the destination has either its
 * former bytes or all the new ones, and no extra entry stays beside it. Failures are provoked with
 * a read-only folder, a missing folder, a folder as destination and a file-size limit.
 */
#include "FileBytes.h"
#include "Exceptions.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(ReadWholeFile, ReadsEveryByteAndReportsMissingFiles) {
    test::TempDir dir;
    // The length is given because a string made from the literal alone would stop at the zero byte
    // and hold just "x".
    WriteText(dir.File("a.bin"), std::string("x\0y", 3));
    EXPECT_EQ(ReadWholeFile(dir.File("a.bin")), Bytes(std::string("x\0y", 3)));
    try {
        ReadWholeFile(dir.File("missing.jpg"));
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier " + dir.File("missing.jpg"));
    }
    // Linux lets a folder be opened for reading and fails only at the read, yet the caller must
    // get the open error.
    EXPECT_THROW(ReadWholeFile(dir.Path().string()), EFOpenError);
}

TEST(WriteFileReplacing, ReplacesTheWholeFileAndLeavesNoTemporary) {
    test::TempDir dir;
    const std::string path = dir.File("out.jpg");
    // Longer than the new content, so a write over the old bytes without truncation would leave a
    // visible tail.
    WriteText(path, "a much longer former content");
    WriteFileReplacing(path, Bytes("new"));
    EXPECT_EQ(ReadWholeFile(path), Bytes("new"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(WriteFileReplacing, UnwritableFolderFailsWithCreateErrorAndKeepsTheFile) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    test::TempDir dir;
    const std::string path = dir.File("out.jpg");
    WriteText(path, "old");
    // Without the write permission no entry can be created in the folder, though the file in it
    // can still be read.
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    try {
        WriteFileReplacing(path, Bytes("new"));
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Impossible de créer le fichier " + path);
    }
    // Given back so that the temporary folder can be emptied at the end.
    fs::permissions(dir.Path(), fs::perms::owner_all);
    EXPECT_EQ(ReadWholeFile(path), Bytes("old"));
}

TEST(WriteFileReplacing, MissingFolderOrDirectoryDestinationFailsWithCreateError) {
    test::TempDir dir;
    EXPECT_THROW(WriteFileReplacing(dir.File("no/such/out.jpg"), Bytes("x")), EFCreateError);
    fs::create_directory(dir.File("sub"));
    EXPECT_THROW(WriteFileReplacing(dir.File("sub"), Bytes("x")), EFCreateError);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// A disk that fills up during the write, made with a file-size limit in a child process (the
// limit would bind the whole test program otherwise).
TEST(WriteFileReplacing, AFullDiskIsReportedAndKeepsTheFormerFile) {
    test::TempDir dir;
    const std::string path = dir.File("out.jpg");
    WriteText(path, "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going past the limit raises this signal, which kills the process by default; ignored, it
        // lets the write fail with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        int code = 1;
        try {
            // 100000 bytes against a limit of 4096, so the write breaks off partway.
            WriteFileReplacing(path, std::vector<std::uint8_t>(100000, 7));
        } catch (const EWriteError& e) {
            code = e.Message() == "Erreur d'écriture dans le flux" ? 0 : 2;
        } catch (...) {
            code = 3;
        }
        // Leaves at once, without destructors: the child's copy of dir would otherwise delete the
        // folder the parent still checks.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: wrong message, 3: wrong exception";
    EXPECT_EQ(ReadWholeFile(path), Bytes("old"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
        << "temporary left";
}

} // namespace
} // namespace varnelio
