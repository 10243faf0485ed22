/*
 * Checks the French text a batch shows its user, from the escaping of one string up to the output
 * of whole runs. The first tests call PrintableText, ResultText and CurrentFailureText directly
 * with made-up values. The fixture tests then provoke real failures in a temporary folder and
 * search what RunBatch printed for the expected sentence. The last two need limits that would harm
 * the test program itself, a full disk and a capped address space, so they run in a child process
 * that reports through its exit code.
 */
#include "cli/BatchReport.h"
#include "cli/BatchRunner.h"
#include "cli/PrintableText.h"
#include "jobs/FailureText.h"
#include "pipeline/PhotoImport.h"
#include "pipeline/WebExport.h"
#include "platform/core/Exceptions.h"
#include "tests/cli/BatchProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

TEST(PrintableText, ControlCharactersAndBrokenTextAreWrittenOut) {
    struct Case {
        std::string text;
        std::string printed;
    };
    // Valid UTF-8 such as é or an emoji passes through, while control characters and bytes that
    // are not valid UTF-8 come out as \n, \r, \t or \xNN. That covers the two-byte control c2 9b,
    // the overlong c0 af and the encoded surrogate ed a0 80. A backslash is doubled only when
    // something else in the text is escaped: a\b.jpg stays as it is, but with an escape character
    // after it the same name prints a\\b. The NUL case passes its length of 8, because a plain
    // literal would end at the NUL.
    const Case cases[] = {
        {"été 2019/photo 1.jpg", "été 2019/photo 1.jpg"},
        {"a\\b.jpg", "a\\b.jpg"},
        {"a\nb.jpg : échec", "a\\nb.jpg : échec"},
        {"a\rb\tc", "a\\rb\\tc"},
        {"rouge\x1b[31m.jpg", "rouge\\x1b[31m.jpg"},
        {"a\\b\x1b.jpg", "a\\\\b\\x1b.jpg"},
        {std::string("nul\0.jpg", 8), "nul\\x00.jpg"},
        {"del\x7f.jpg", "del\\x7f.jpg"},
        {"c1\xc2\x9b"
         "31m.jpg",
         "c1\\xc2\\x9b31m.jpg"},
        {"latin1 \xe9t\xe9.jpg", "latin1 \\xe9t\\xe9.jpg"},
        {"cut \xc3", "cut \\xc3"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"emoji \xf0\x9f\x93\xb7", "emoji \xf0\x9f\x93\xb7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintableText(c.text), c.printed);
    }
}

TEST(BatchLines, SizesInBytesAgreeInNumberAndNamesAreEscaped) {
    BatchJob job;
    job.photo = "un\n.jpg";
    job.versions = {{600, "un\n_web.jpg"}};
    BatchResult result;
    result.status = BatchStatus::Converted;
    result.before = {1, 1};
    result.beforeBytes = 1;
    // afterBytes is left out here, so the line ends in "0 octet": French keeps the singular for 0
    // as well as for 1, and the plural starts at 2.
    result.versions.push_back({.output = "un\n_web.jpg", .status = BatchStatus::Converted, .after = {1, 1}});
    EXPECT_EQ(ResultText(job, result), "un\\n.jpg -> un\\n_web.jpg : 1 x 1, 1 octet -> 1 x 1, 0 octet\n");
    result.versions[0].afterBytes = 2;
    EXPECT_NE(ResultText(job, result).find(", 2 octets\n"), std::string::npos);
    // The version from the converted result is still in place, yet a failed status prints only the
    // photo and the message. The newline inside the message is escaped just like the one in the
    // name.
    result.status = BatchStatus::Failed;
    result.message = "Impossible d'ouvrir le fichier un\n.jpg";
    EXPECT_EQ(ResultText(job, result), "un\\n.jpg : échec : Impossible d'ouvrir le fichier un\\n.jpg\n");
}

// The framework's texts for a file that could not be made or written say why in the batch.
TEST(BatchLines, FailedWritesSayWhy) {
    // CurrentFailureText takes no argument and reads the exception being handled, so it has to be
    // called from inside a catch block; rethrowing the stored pointer provides one.
    const auto text = [](const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            return CurrentFailureText();
        }
    };
    EXPECT_EQ(text(std::make_exception_ptr(EWriteError("web/a_web.jpg", ENOSPC))),
              "Impossible d'écrire le fichier web/a_web.jpg : plus de place sur le disque");
    EXPECT_EQ(text(std::make_exception_ptr(EWriteError())), "Erreur d'écriture dans le flux");
    // With an error number the reason follows the file name after a colon; the same exception
    // without one, just below, ends at the name.
    EXPECT_EQ(text(std::make_exception_ptr(EFCreateError("x_web.jpg", ENAMETOOLONG))),
              "Impossible de créer le fichier x_web.jpg : nom de fichier trop long");
    EXPECT_EQ(text(std::make_exception_ptr(EFCreateError("x_web.jpg"))),
              "Impossible de créer le fichier x_web.jpg");
}

// Runs real batches on files in a temporary folder and hands back the printed text. GoogleTest
// builds a new fixture object for each test, so no test sees another's files, while the photo
// formats are registered once for the whole suite.
class BatchMessages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterPhotoFormats(); }

    std::string Photo(const std::string& name) {
        const std::string path = dir_.File(name);
        WriteJpegFile(test::NoiseBitmap(64, 48, 7), path, 90);
        return path;
    }

    // Both stream arguments are the same buffer, so a test can search one text whichever stream a
    // line went to. An empty folder leaves the output beside its photo.
    std::string Run(std::vector<std::string> photos, const std::string& out = "") {
        BatchOptions options;
        options.kernel = FindKernel("Mitchell");
        options.photos = std::move(photos);
        options.outputDir = out;
        options.jobs = 1;
        std::ostringstream lines;
        RunBatch(options, lines, lines, false);
        return lines.str();
    }

    test::TempDir dir_;
};

// A name that would fake a line or colour the terminal prints as one escaped line.
TEST_F(BatchMessages, ANameWithControlCharactersKeepsToItsLine) {
    const std::string name = "faux\n" + dir_.File("b.jpg") + " -> b_web.jpg : 1 x 1\r\x1b[32m.jpg";
    std::ofstream(dir_.File(name)) << "not a photo";
    const std::string lines = Run({dir_.File(name)});
    // A newline copied unescaped from the name would push the count above two.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
    EXPECT_EQ(lines.find('\x1b'), std::string::npos);
    EXPECT_EQ(lines.find('\r'), std::string::npos);
    EXPECT_NE(lines.find("faux\\n"), std::string::npos) << lines;
}

TEST_F(BatchMessages, AnOutputNameOverTheSystemsLimitSaysSo) {
    // Linux allows 255 bytes in a file name. The photo's takes 248 + 4 = 252 and can be created,
    // but its output swaps .jpg for _web.jpg and needs 248 + 8 = 256.
    const std::string photo = Photo(std::string(248, 'p') + ".jpg");
    const std::string lines = Run({photo});
    EXPECT_NE(lines.find(" : échec : Impossible de créer le fichier " +
                         dir_.File(std::string(248, 'p') + "_web.jpg") + " : nom de fichier trop long\n"),
              std::string::npos)
        << lines;
}

TEST_F(BatchMessages, AnOutputFolderThatCannotBeMadeSaysWhy) {
    const std::string photo = Photo("a.jpg");
    // A regular file stands where the output path needs a folder, so creating web beneath it fails
    // with "not a directory".
    std::ofstream(dir_.File("fichier")) << "not a folder";
    const std::string out = dir_.File("fichier") + "/web";
    const std::string lines = Run({photo}, out);
    EXPECT_NE(lines.find(" : échec : Impossible de créer le dossier " + out +
                         " : un élément du chemin n'est pas un dossier\n"),
              std::string::npos)
        << lines;
}

// A disk that fills while the output is written: a small file system of its own, mounted in a
// child with a mount namespace of its own so that nothing outlives the test.
TEST_F(BatchMessages, AFullDiskSaysSo) {
    const std::string photo = Photo("a.jpg");
    const fs::path small = dir_.Path() / "small";
    fs::create_directory(small);
    const test::ChildEnd end = test::RunInChild([&] {
        // The order matters: the process first leaves the shared mount namespace, then makes every
        // mount private so that nothing spreads back to the parent, and only then mounts the 8 KiB
        // disk. Code 77 tells the parent that one of these steps was refused.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8k") != 0) {
            return 77;
        }
        BatchOptions options;
        options.kernel = FindKernel("Mitchell");
        options.photos = {photo};
        options.outputDir = small.string();
        // Noise of 64 x 48 enlarged to 800 x 600 at quality 100 compresses badly, so the JPEG far
        // outgrows the 8 KiB available.
        options.sizes = {800};
        options.quality = 100;
        std::ostringstream lines;
        RunBatch(options, lines, lines, false);
        const std::string expected = " : échec : Impossible d'écrire le fichier " +
                                     (small / "a_web.jpg").string() + " : plus de place sur le disque\n";
        if (lines.str().find(expected) == std::string::npos) {
            std::fputs(lines.str().c_str(), stderr);
            return 1;
        }
        // The right message is not enough: a partly written output must be gone as well, or the
        // child ends with 2.
        return fs::is_empty(small) ? 0 : 2;
    });
    if (end.Exited && end.Code == 77) {
        GTEST_SKIP() << "no right to mount a small file system here";
    }
    EXPECT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0) << "1: another message, 2: something left on the full disk";
}

// A list is read, planned and reported a window at a time: one far longer than the memory allowed
// could hold whole goes through within it. (The sanitizers' shadow memory cannot run under an
// address space limit.)
TEST_F(BatchMessages, AListLongerThanTheMemoryAllowedGoesThroughWithinIt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits and the sanitizers do not mix";
#else
    {
        // The stream lives in its own block so that it is flushed and closed before the child
        // reads the list.
        std::ofstream list(dir_.Path() / "list.txt");
        for (int i = 0; i < 400000; ++i) {
            list << "dossier/IMG_" << i << "_un_nom_assez_long_pour_prendre_de_la_place.jpg\n";
        }
    }
    const test::ChildEnd end = test::RunInChild([&] {
        // 200 << 20 is 200 MiB. The limit is inherited across fork and exec, so it also binds the
        // shell and the batch program that std::system starts.
        const rlimit limit{200 << 20, 200 << 20};
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            return 77;
        }
        // The lines go to a file, of which only the end is read: the test keeps to the limit too.
        const std::string command = "cd '" + dir_.Path().string() + "' && " + VARNELIO_BATCH_EXE +
                                    " --files-from list.txt --dry-run > out 2> err";
        const int status = std::system(command.c_str());
        std::ifstream out(dir_.Path() / "out", std::ios::ate);
        const std::string summary = "0 à convertir, 0 ignorée, 400000 en échec\n";
        // Seeks back by the summary's length in bytes, in which each accented letter counts for
        // two, so the read yields exactly the last line.
        out.seekg(-static_cast<std::streamoff>(summary.size()), std::ios::end);
        std::string end(summary.size(), '\0');
        out.read(end.data(), static_cast<std::streamsize>(end.size()));
        // No listed photo exists, so every entry fails and the program must exit with 1. The
        // failures belong in the normal output, hence the empty err file.
        return WIFEXITED(status) && WEXITSTATUS(status) == 1 && end == summary &&
                       std::filesystem::file_size(dir_.Path() / "err") == 0
                   ? 0
                   : 1;
    });
    EXPECT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0);
#endif
}

} // namespace
} // namespace varnelio
