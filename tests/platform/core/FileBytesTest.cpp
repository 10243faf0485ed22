/*
 * Checks reading a file whole and replacing one whole, against real files, links, pipes and
 * devices in a temporary folder. Failures are checked by exception type and by the exact French
 * message, which ends in the path for files that cannot be opened or created. After a replacement
 * the folder's entries are counted as well, so that a forgotten temporary file shows up.
 */
#include "platform/core/FileBytes.h"
#include "platform/core/Exceptions.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(ReadWholeFile, ReadsEveryByteAlsoThroughALink) {
    test::TempDir dir;
    // The length is given because the text holds a zero byte: built from the literal alone, the
    // string would end after "x".
    WriteText(dir.File("a.bin"), std::string("x\0y", 3));
    fs::create_symlink("a.bin", dir.File("link.jpg"));
    EXPECT_EQ(ReadWholeFile(dir.File("a.bin")), Bytes(std::string("x\0y", 3)));
    EXPECT_EQ(ReadWholeFile(dir.File("link.jpg")), Bytes(std::string("x\0y", 3)));
}

// Only a regular file is read, and nothing blocks: a pipe with no writer would hold the reader
// for ever, a device would give endless bytes.
TEST(ReadWholeFile, RefusesAllButRegularFilesWithoutBlocking) {
    test::TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("pipe.jpg").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.File("zero.bmp"));
    fs::create_symlink("/dev/null", dir.File("null.jpg"));
    fs::create_directory(dir.File("folder.jpg"));
    // A link to itself, which can never be resolved to a file.
    fs::create_symlink("loop.jpg", dir.File("loop.jpg"));
    // The null device would read as an empty file if its type were not checked. The last name is
    // never created.
    for (const char* name : {"pipe.jpg", "zero.bmp", "null.jpg", "folder.jpg", "loop.jpg", "missing.jpg"}) {
        try {
            ReadWholeFile(dir.File(name));
            ADD_FAILURE() << name << " was read";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier " + dir.File(name));
        }
    }
}

TEST(WriteFileReplacing, ReplacesTheWholeFileAndLeavesNoTemporary) {
    test::TempDir dir;
    const std::string path = dir.File("out.jpg");
    WriteText(path, "a much longer former content");
    WriteFileReplacing(path, Bytes("new"));
    EXPECT_EQ(ReadWholeFile(path), Bytes("new"));
    // The distance between the two iterators is the number of entries: 1 is the destination alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(WriteFileReplacing, WhatIsNotARegularFileOrHasNoFolderFailsWithCreateError) {
    test::TempDir dir;
    fs::create_directory(dir.File("sub"));
    ASSERT_EQ(mkfifo(dir.File("pipe.jpg").c_str(), 0600), 0);
    for (const std::string& path : {dir.File("no/such/out.jpg"), dir.File("sub"), dir.File("pipe.jpg")}) {
        try {
            WriteFileReplacing(path, Bytes("x"));
            ADD_FAILURE() << path << " was written";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), "Impossible de créer le fichier " + path);
        }
    }
    // The folder and the pipe made above, with nothing added by the three failed writes.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

// A disk that fills up during the write, made with a file-size limit in a child process (the
// limit would bind the whole test program otherwise).
TEST(WriteFileReplacing, AFullDiskIsReportedAndKeepsTheFormerFile) {
    test::TempDir dir;
    const std::string path = dir.File("out.jpg");
    WriteText(path, "old");
    const test::ChildEnd end = test::RunInChild([&] {
        // Going past the limit raises SIGXFSZ, which by default kills the process. Ignored, it
        // lets the write fail with an error that can be reported.
        std::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes against the 100000 written below, so the write fails after it has begun.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteFileReplacing(path, std::vector<std::uint8_t>(100000, 7));
        } catch (const EWriteError& e) {
            return e.Message() == "Erreur d'écriture dans le flux" ? 0 : 2;
        }
        return 1;
    });
    EXPECT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0) << "1: no error, 2: wrong message, 127: wrong exception";
    // Read by the parent, which the child's limit does not bind.
    EXPECT_EQ(ReadWholeFile(path), Bytes("old"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
        << "temporary left";
}

} // namespace
} // namespace varnelio
