/*
 * Builds a small photo library on disk and turns what a batch run leaves behind into values that
 * tests can compare. MakePhotoLibrary writes the input, RunBatchText runs the batch and captures
 * its text, and JsonLines parses such text line by line. The two folder readers give names alone
 * or names with their bytes.
 */
#include "tests/cli/ScaleFixtures.h"

#include "cli/BatchRunner.h"
#include "pipeline/WebExport.h"
#include "platform/core/FilePaths.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace varnelio::test {

namespace fs = std::filesystem;

// Returns 27 paths relative to root, in creation order rather than sorted: 24 from the loops, then
// the two "double" files and the broken one. notes.txt is written but not returned.
std::vector<std::string> MakePhotoLibrary(const fs::path& root) {
    std::vector<std::string> photos;
    // Creates the parent folder and records the relative path, but returns the full path to write
    // to.
    const auto file = [&](const std::string& relative) {
        fs::create_directories((root / PathOf(relative)).parent_path());
        photos.push_back(relative);
        return (root / PathOf(relative)).string();
    };
    std::uint32_t seed = 1;
    for (const char* folder : {"", "2019/", "2019/été/", "2020/"}) {
        for (int i = 0; i < 6; ++i) {
            const std::string name =
                std::string(folder) + "IMG_" + std::to_string(i) + (i % 3 ? ".jpg" : ".JPG");
            // Sizes run from 24x40 at i = 0 to 59x25 at i = 5, and each picture gets its own seed.
            // The names at i = 0 and 3 end in ".JPG".
            WriteJpegFile(NoiseBitmap(24 + i * 7, 40 - i * 3, seed++), file(name), 90);
        }
    }
    WriteJpegFile(NoiseBitmap(30, 20, seed++), file("2020/double.jpg"), 90);
    BmpFields bmp;
    bmp.width = 2;
    bmp.height = 1;
    bmp.pixels = Rows({{10, 20, 30, 40, 50, 60}});
    const std::vector<std::uint8_t> bmpBytes = BuildBmp(bmp);
    std::ofstream(PathOf(file("2020/double.bmp")), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmpBytes.data()), static_cast<std::streamsize>(bmpBytes.size()));
    std::ofstream(PathOf(file("2020/cassée.jpg")), std::ios::binary) << "pas une photo";
    std::ofstream(root / "notes.txt") << "x";
    return photos;
}

// The progress text is dropped; counts may be null when only the output matters.
std::string RunBatchText(const BatchOptions& options, BatchCounts* counts) {
    std::ostringstream out;
    std::ostringstream progress;
    const BatchCounts done = RunBatch(options, out, progress, false);
    if (counts != nullptr) {
        *counts = done;
    }
    return out.str();
}

std::set<std::string> FileNamesUnder(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) {
            files.insert(entry.path().lexically_relative(folder).string());
        }
    }
    return files;
}

std::map<std::string, std::string> FilesUnder(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // A missing folder gives an empty map, whereas the directory iterator would throw.
    if (!fs::exists(folder)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[entry.path().lexically_relative(folder).generic_string()] = bytes.str();
        }
    }
    return files;
}

// A line that does not parse, even an empty one, fails the test and is skipped, so the result can
// be shorter than the text.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        try {
            lines.push_back(nlohmann::json::parse(line));
        } catch (const nlohmann::json::exception& e) {
            ADD_FAILURE() << "not JSON: " << line << " (" << e.what() << ")";
        }
    }
    return lines;
}

} // namespace varnelio::test
