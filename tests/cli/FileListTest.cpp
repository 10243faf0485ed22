#include "cli/FileList.h"
#include "cli/BatchOptions.h"
#include "jobs/ListedFolders.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace varnelio {
namespace {

// Besides extracting the names, this checks that list entries carry no subfolder and no failure:
// reading a list does not look at the photos it names.
std::vector<std::string> Paths(const std::vector<BatchInput>& inputs) {
    std::vector<std::string> paths;
    for (const BatchInput& input : inputs) {
        EXPECT_EQ(input.subfolder, "");
        EXPECT_EQ(input.failure, "");
        paths.push_back(input.photo);
    }
    return paths;
}

class FileList : public ::testing::Test {
protected:
    // The temporary stream is destroyed at the end of its statement, so the bytes are flushed and
    // the file closed before the path is returned. Successive cases overwrite the same file.
    std::string List(const std::string& bytes) {
        const std::string path = dir_.File("liste");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    test::TempDir dir_;
};

TEST_F(FileList, TakesEachEntryAsItStands) {
    // The byte counts 18 and 9 keep embedded nulls that a plain literal would lose; 18 also takes
    // in the literal's own terminator, so that list ends with an empty entry, which is dropped.
    const struct {
        std::string bytes;
        bool nullSeparated;
        std::vector<std::string> paths;
    } cases[] = {
        {"a.jpg\nb c.JPG\n", false, {"a.jpg", "b c.JPG"}},
        {"a.jpg\n\n\nb.jpg", false, {"a.jpg", "b.jpg"}}, // empty lines; no line feed at the end
        {"a.jpg\r\nb.jpg\r\n", false, {"a.jpg", "b.jpg"}},
        {"  a.jpg \n", false, {"  a.jpg "}},
        {"\xE9t\xE9.jpg\n", false, {"\xE9t\xE9.jpg"}}, // Latin-1 bytes are a valid name
        {"", false, {}},
        {std::string("a\nb.jpg\0\0c\tx.jpg\0", 18), true, {"a\nb.jpg", "c\tx.jpg"}},
        {std::string("dossier/\0", 9), true, {"dossier/"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Paths(ReadFileList(List(c.bytes), c.nullSeparated)), c.paths) << c.bytes;
    }
}

TEST_F(FileList, RefusesWhatIsNotAListInFrench) {
    // One byte over the limit. In the last case the line feed is ordinary data, so "a.jpg" and the
    // long run form a single entry, hence "entrée 1".
    const std::string longEntry(kMaxFileListEntry + 1, 'a');
    const struct {
        std::string bytes;
        bool nullSeparated;
        const char* message;
    } cases[] = {
        {"a.jpg\nb\x1b[2J.jpg\n", false,
         ", ligne 2 : caractère de contrôle 0x1B ; pour des noms qui en contiennent"},
        {"a.jpg\nb\rc.jpg\n", false, ", ligne 2 : caractère de contrôle 0x0D"},
        {"a\tb.jpg\n", false, ", ligne 1 : caractère de contrôle 0x09"},
        {std::string("a.jpg\0b.jpg\0", 12), false,
         ", ligne 1 : octet nul ; pour une liste de find -print0, ajoutez -0"},
        {"ok.jpg\n" + longEntry + "\n", false, ", ligne 2 : plus de 4096 octets sans fin de ligne"},
        {"a.jpg\n" + longEntry, true,
         ", entrée 1 : plus de 4096 octets sans octet nul (une liste séparée par des"},
    };
    for (const auto& c : cases) {
        try {
            ReadFileList(List(c.bytes), c.nullSeparated);
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const UsageError& e) {
            // Position 0 means the message begins with this text, so the table may leave out its
            // ending.
            EXPECT_EQ(std::string(e.what()).find("la liste " + dir_.File("liste") + c.message), 0u)
                << e.what();
        }
    }
}

// A list has no length limit, but a file that is not a list is refused at its first wrong entry,
// before anything is done, however large it is.
TEST_F(FileList, RefusesListsThatCannotBeReadOrAreNone) {
    const std::string huge = dir_.File("2 Go");
    {
        // Sparse: two gigabytes on paper, nothing on disk, and only its first block is read.
        std::ofstream(huge, std::ios::binary) << "a.jpg\n";
        ASSERT_EQ(::truncate(huge.c_str(), 2'000'000'000), 0);
    }
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir_.File("absente"),
         "impossible de lire la liste " + dir_.File("absente") + " : fichier ou dossier introuvable"},
        {dir_.Path().string(), "impossible de lire la liste " + dir_.Path().string() + " : c'est un dossier"},
        {huge, "la liste " + huge + ", ligne 2 : plus de 4096 octets sans fin de ligne"},
    };
    for (const auto& c : cases) {
        try {
            FileListReader(c.path, false).CheckAhead();
            ADD_FAILURE() << c.path << ": accepted";
        } catch (const UsageError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// A list that arrives through a pipe (a FIFO, or <(find ...)) is read to its end, however it is cut.
TEST_F(FileList, ReadsFromAPipe) {
    const std::string fifo = dir_.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string expected;
    std::thread writer([&] {
        // Opening a FIFO for writing blocks until a reader opens it, which is why this runs beside
        // ReadFileList.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        for (int i = 0; i < 20000; ++i) {
            const std::string line = "dossier/photo " + std::to_string(i) + ".jpg\n";
            EXPECT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        }
        ::close(fd);
    });
    const std::vector<BatchInput> inputs = ReadFileList(fifo, false);
    // Joined before the assertions: a failed ASSERT returns, and destroying a joinable thread ends
    // the process.
    writer.join();
    ASSERT_EQ(inputs.size(), 20000u);
    EXPECT_EQ(inputs[12345].photo, "dossier/photo 12345.jpg");
}

// Under an output folder a listed path keeps its folders as tar and rsync keep them: a relative
// one its own, an absolute one those below --base; what has no place there fails in French.
TEST(ListedFolders, APathKeepsItsFoldersBelowTheCurrentFolderOrTheBase) {
    const std::string here = std::filesystem::current_path().string();
    const struct {
        std::string base;
        std::string path;
        std::string subfolder;
        std::string refusal;
    } cases[] = {
        {"", "a.jpg", "", ""},
        {"", "./2019/été/a.jpg", "2019/été", ""},
        {"", "2019//x/../a.jpg", "2019", ""},
        {"", "/mnt/cam1/a.jpg", "", ""}, // absolute, no base: no folders, as before
        {"", "../a.jpg", "",
         "remonte au-dessus du dossier courant : ses dossiers ne peuvent pas être gardés sous le dossier de "
         "sortie (--base DOSSIER les garde à partir de DOSSIER)"},
        {"", "2019/../../a.jpg", "", "remonte"},
        {"/mnt/photos", "/mnt/photos/2019/a.jpg", "2019", ""},
        {"/mnt/photos/", "/mnt/photos/./2019/été/a.jpg", "2019/été", ""},
        {"/mnt/photos", "/mnt/photos/a.jpg", "", ""},
        {"/mnt/photos", "/mnt/photos2/a.jpg", "", "n'est pas dans le dossier /mnt/photos de --base"},
        {"/mnt/photos", "/mnt/photos/../a.jpg", "", "n'est pas dans le dossier /mnt/photos de --base"},
        {"photos", "photos/2019/a.jpg", "2019", ""}, // both relative to the current folder
        {"photos", here + "/photos/2019/a.jpg", "2019", ""},
        {here + "/photos", "photos/a.jpg", "", ""},
        {"photos", "autres/a.jpg", "", "n'est pas dans le dossier " + here + "/photos de --base"},
    };
    for (const auto& c : cases) {
        BatchInput input;
        input.photo = c.path;
        ListedFolders(c.base).Place(input);
        EXPECT_EQ(input.subfolder, c.subfolder) << c.base << " " << c.path;
        EXPECT_TRUE(input.refusal.starts_with(c.refusal) && (c.refusal.empty() == input.refusal.empty()))
            << c.base << " " << c.path << ": " << input.refusal;
    }
}

} // namespace
} // namespace varnelio
