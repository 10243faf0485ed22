#include "Exceptions.h"
#include "FileBytes.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ReadWholeFile, ReadsEveryByteAndReportsMissingFiles) {
    test::TempDir dir;
    WriteText(dir.File("a.bin"), std::string("x\0y", 3));
    EXPECT_EQ(ReadWholeFile(dir.File("a.bin")), Bytes(std::string("x\0y", 3)));
    try {
        ReadWholeFile(dir.File("missing.jpg"));
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier " + dir.File("missing.jpg"));
    }
    EXPECT_THROW(ReadWholeFile(dir.Path().string()), EFOpenError);
}

TEST(WriteFileReplacing, ReplacesTheWholeFileAndLeavesNoTemporary) {
    test::TempDir dir;
    const std::string path = dir.File("out.jpg");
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
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    try {
        WriteFileReplacing(path, Bytes("new"));
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Impossible de créer le fichier " + path);
    }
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

} // namespace
} // namespace varnelio
