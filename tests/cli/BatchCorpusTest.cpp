// Every photo of the corpus's folders of the formats beyond JPEG and BMP (real photos, conformance
// files, some broken or animated on purpose) either converts or is refused in French, in one run
// of the real program per folder: status 1 when one is refused, nothing written for it, the others
// going on.

#include "formats/BatchPhotoFormats.h"
#include "tests/cli/BatchProcess.h"
#include "tests/support/Corpus.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> BatchExtensions() {
    std::vector<std::string> extensions;
    for (const PhotoFormat* format : BatchPhotoFormats()) {
        extensions.insert(extensions.end(), format->extensions.begin(), format->extensions.end());
    }
    return extensions;
}

TEST(BatchCorpus, EveryPhotoConvertsOrIsRefusedInFrenchWithNothingWritten) {
    int folders = 0;
    for (const char* folder : {"png", "webp", "tiff", "heif", "avif"}) {
        SCOPED_TRACE(folder);
        const auto files = test::CorpusFiles(folder, BatchExtensions());
        if (files.empty()) {
            continue;
        }
        ++folders;
        const test::TempDir temp;
        const fs::path out = temp.Path() / "out";
        const test::ProcessEnd end = test::RunBatchProcess(
            {"-r", "-s", "64", "-o", out.string(), test::CorpusDir(folder)->string()}, temp.Path());

        // "<photo> : échec : <message>", and "N converties, N ignorée(s), N en échec".
        static const std::regex kRefusal(R"((.+) : échec : (.+))");
        static const std::regex kSummary(R"((\d+) converties?, (\d+) ignorées?, (\d+) en échec)");
        static const std::regex kFrench(
            R"(^(Image .* (incorrecte|non prise en charge|trop grande)|Image trop grande|ce fichier n'est pas une photo|Fichier|Mémoire|Lecture|Erreur).*)");
        std::set<std::string> refused;
        int converted = -1;
        int skipped = -1;
        int failed = -1;
        std::istringstream lines(end.out);
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (std::regex_match(line, match, kRefusal)) {
                refused.insert(fs::path(match[1].str()).stem().string());
                EXPECT_TRUE(std::regex_match(match[2].str(), kFrench)) << line;
            } else if (std::regex_match(line, match, kSummary)) {
                converted = std::stoi(match[1]);
                skipped = std::stoi(match[2]);
                failed = std::stoi(match[3]);
            }
        }
        EXPECT_EQ(end.status, refused.empty() ? 0 : 1) << end.err;
        EXPECT_EQ(skipped, 0);
        EXPECT_EQ(failed, static_cast<int>(refused.size()));
        EXPECT_EQ(converted + failed, static_cast<int>(files.size()));
        int written = 0;
        for (const auto& entry : fs::recursive_directory_iterator(out)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            ++written;
            const std::string name = entry.path().filename().string();
            const std::string stem = name.substr(0, name.rfind("_web.jpg"));
            EXPECT_EQ(refused.count(stem), 0u) << name << " written for a refused photo";
        }
        EXPECT_EQ(written, converted) << "only the web versions, nothing left behind";
    }
    if (folders == 0) {
        GTEST_SKIP() << "photo corpus absent";
    }
}

} // namespace
} // namespace varnelio
