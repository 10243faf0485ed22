#include "jobs/ConversionWorkers.h"
#include "pipeline/WebExport.h"
#include "tests/cli/BatchProcess.h"
#include "tests/cli/ScaleFixtures.h"

#include "tests/support/PngFiles.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"
#include "tests/support/TiffFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace varnelio {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> SmallPng() {
    test::PngPicture picture{.width = 8, .height = 8, .colourType = test::kPngGrey};
    picture.samples.assign(64, 128);
    return test::MakePng(picture);
}

// The French line says what kind of failure it is; the library's words (English) are kept for
// machine-readable output alone.
TEST(BatchFailures, ADamagedPhotoIsToldInFrenchWithTheLibrarysWordsInJsonAlone) {
    test::TempDir dir;
    std::vector<std::uint8_t> png = SmallPng();
    const std::string bytes(png.begin(), png.end());
    png[bytes.find("IEND") - 5] ^= 0x55; // the picture's checksum
    WriteBytes(dir.Path() / u8"cassée.png", png);
    const test::ProcessEnd end = test::RunBatchProcess({"--json", "cassée.png"}, dir.Path());
    EXPECT_EQ(end.status, 1);
    const std::vector<json> lines = test::JsonLines(end.out);
    ASSERT_EQ(lines.size(), 2u) << end.out;
    EXPECT_EQ(lines[0]["status"], "failed");
    EXPECT_EQ(lines[0]["message"], "Image PNG incorrecte : données endommagées");
    EXPECT_EQ(lines[0]["library_message"], "IDAT: CRC error");
    EXPECT_EQ(end.err.find("CRC"), std::string::npos) << end.err;
    EXPECT_NE(end.err.find("cassée.png : échec : Image PNG incorrecte : données endommagées\n"),
              std::string::npos)
        << end.err;
}

// What a worker is made to do in place of converting a photo (ConversionWorker.h), for the run
// that this lives through.
class WorkerSelfTest {
public:
    explicit WorkerSelfTest(const std::string& what) { Set(what.c_str()); }
    ~WorkerSelfTest() { Set(nullptr); }

private:
    static void Set(const char* value) {
#ifdef _WIN32
        _putenv_s("VARNELIO_WORKER_SELF_TEST", value != nullptr ? value : "");
#else
        value != nullptr ? ::setenv("VARNELIO_WORKER_SELF_TEST", value, 1)
                         : ::unsetenv("VARNELIO_WORKER_SELF_TEST");
#endif
    }
};

struct Misbehaviour {
    const char* what;
    const char* message; // its photo's message
};

// Three photos, the middle one's worker made to misbehave: that photo alone fails, saying what
// happened in French, and the photos on each side are converted by a fresh worker.
void ExpectThePhotoToFailAlone(const Misbehaviour& m, const char* jobs) {
    SCOPED_TRACE(std::string(m.what) + ", -j " + jobs);
    ASSERT_TRUE(ConversionWorkers::Available());
    test::TempDir dir;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        WriteJpegFile(test::NoiseBitmap(64, 48, 7), dir.File(name), 90);
    }
    const WorkerSelfTest test(std::string(m.what) + ":b.jpg");
    const test::ProcessEnd end =
        test::RunBatchProcess({"--json", "-j", jobs, "a.jpg", "b.jpg", "c.jpg"}, dir.Path());
    EXPECT_EQ(end.status, 1);
    const std::vector<json> lines = test::JsonLines(end.out);
    ASSERT_EQ(lines.size(), 4u) << end.out;
    EXPECT_EQ(lines[0]["status"], "converted");
    EXPECT_EQ(lines[1]["status"], "failed");
    EXPECT_EQ(lines[1]["message"], m.message);
    EXPECT_EQ(lines[2]["status"], "converted");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "b_web.jpg"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "c_web.jpg"));
#if !defined(__SANITIZE_ADDRESS__)
    // What a library writes in English stays in its worker (the sanitizers' reports do not).
    EXPECT_EQ(end.err.find("Assertion"), std::string::npos) << end.err;
#endif
}

TEST(BatchFailures, ACrashAnAbortAKillOrAnExitInAWorkerFailsItsPhotoAlone) {
    if (!ConversionWorkers::Available()) {
        GTEST_SKIP() << "no conversion workers on this system: photos are converted in the batch's process";
    }
    const Misbehaviour cases[] = {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's report of the crash opens files (its symbols, the process's maps): the
        // sandbox ends the worker first.
        {"crash",
         "la conversion a été arrêtée (signal 31, SIGSYS) : elle a tenté ce qu'une lecture de photo n'a "
         "pas à faire, ouvrir un fichier, une connexion ou un programme"},
#else
        {"crash", "la bibliothèque qui lit ou écrit cette photo a planté (signal 11, SIGSEGV) : la photo est "
                  "sans doute endommagée"},
#endif
        {"abort",
         "la bibliothèque qui lit ou écrit cette photo a interrompu la conversion (signal 6, SIGABRT)"},
        {"assert",
         "la bibliothèque qui lit ou écrit cette photo a interrompu la conversion (signal 6, SIGABRT)"},
        {"kill", "la conversion a été tuée (signal 9, SIGKILL), peut-être par le système faute de mémoire"},
        {"exit", "le processus de conversion s'est arrêté sans rendre la photo (code de sortie 3)"},
    };
    for (const Misbehaviour& m : cases) {
        for (const char* jobs : {"1", "3"}) {
            ExpectThePhotoToFailAlone(m, jobs);
        }
    }
}

// Once sealed, a worker that tries to open a file or to make a socket is ended by the system on
// the spot, and its photo fails.
TEST(BatchFailures, ASealedWorkerThatOpensAFileOrASocketIsStopped) {
    if (!ConversionWorkers::Available()) {
        GTEST_SKIP() << "no conversion workers on this system: photos are converted in the batch's process";
    }
    const char* sandboxed =
        "la conversion a été arrêtée (signal 31, SIGSYS) : elle a tenté ce qu'une lecture de "
        "photo n'a pas à faire, ouvrir un fichier, une connexion ou un programme";
    for (const char* what : {"open", "socket"}) {
        ExpectThePhotoToFailAlone({what, sandboxed}, "1");
    }
}

// Workers open the libraries of the formats the photos' names give: a photo whose content is of
// another format goes to a worker that opens its own, and converts as it would in the batch's
// process.
TEST(BatchFailures, APhotoOfAnotherFormatThanItsNameGoesToAWorkerThatReadsIt) {
    if (!ConversionWorkers::Available()) {
        GTEST_SKIP() << "no conversion workers on this system: photos are converted in the batch's process";
    }
    test::TempDir dir;
    WriteJpegFile(test::NoiseBitmap(64, 48, 7), dir.File("a.jpg"), 90);
    WriteBytes(dir.Path() / "b.jpg", SmallPng());
    WriteBytes(dir.Path() / "c.jpg",
               test::MakeTiff(
                   {{.width = 32, .height = 24, .samples = std::vector<std::uint16_t>(32 * 24 * 3, 90)}}));
    const test::ProcessEnd end =
        test::RunBatchProcess({"--json", "-j", "1", "a.jpg", "b.jpg", "c.jpg"}, dir.Path());
    EXPECT_EQ(end.status, 0) << end.out;
    const std::vector<json> lines = test::JsonLines(end.out);
    ASSERT_EQ(lines.size(), 4u) << end.out;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i]["status"], "converted") << lines[i].dump();
    }
    EXPECT_EQ(lines[2]["before"]["width"], 32);
}

// Past the memory its worker is limited to, an allocation fails: the photo fails as out of memory,
// not as damaged data. (The sanitizers' shadow memory cannot run under such a limit.)
TEST(BatchFailures, AWorkerThatRunsPastItsMemoryFailsItsPhotoAsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits and the sanitizers do not mix";
#else
    if (!ConversionWorkers::Available()) {
        GTEST_SKIP() << "no conversion workers on this system: photos are converted in the batch's process";
    }
    ExpectThePhotoToFailAlone({"allocate", "mémoire insuffisante pour cette photo"}, "1");
#endif
}

} // namespace
} // namespace varnelio
