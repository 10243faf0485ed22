#include "jobs/ConversionWorkers.h"
#include "platform/core/FileBytes.h"
#include "tests/cli/BatchProcess.h"
#include "tests/cli/ScaleFixtures.h"
#include "tests/support/HeifFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace varnelio {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::vector<std::uint16_t> Grey(int width, int height) {
    std::vector<std::uint16_t> samples;
    for (int i = 0; i < width * height; ++i) {
        const auto level = static_cast<std::uint16_t>(40 + i % width);
        samples.insert(samples.end(), {level, level, level});
    }
    return samples;
}

// The photo followed by a free box of 4 GiB that takes no room on the disk (its bytes a hole).
void WriteWithHugeFreeBox(const fs::path& path, const std::vector<std::uint8_t>& photo) {
    constexpr std::uint64_t kFree = std::uint64_t{4} << 30;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(photo.data()), static_cast<std::streamsize>(photo.size()));
    char header[16] = {0, 0, 0, 1, 'f', 'r', 'e', 'e'}; // its size on 64 bits follows
    for (int i = 0; i < 8; ++i) {
        header[8 + i] = static_cast<char>((kFree + 16) >> (56 - 8 * i) & 0xFF);
    }
    out.write(header, sizeof header);
    out.seekp(static_cast<std::streamoff>(kFree - 1), std::ios::cur);
    out.put(0);
}

// A sealed worker reads HEIF and AVIF photos through their open descriptors, by place: a file
// four times the memory a conversion may have converts as its photo alone does, and a photo
// whose stream codes more pixels than it states fails alone, saying so.
TEST(BatchHeifWorker, PhotosAreReadByPlaceAndLyingOnesFailAlone) {
    if (!ConversionWorkers::Available()) {
        GTEST_SKIP() << "no conversion workers on this system: photos are converted in the batch's process";
    }
    test::TempDir dir;
    std::vector<std::string> arguments{"--json", "-j", "2"};
    for (const std::string format : {"heif", "avif"}) {
        const auto photo =
            test::MakeHeif({.width = 96, .height = 64, .avif = format == "avif", .samples = Grey(96, 64)});
        dir.Write("small-" + format, photo);
        WriteWithHugeFreeBox(dir.Path() / ("huge-" + format), photo);
        dir.Write("lying-" + format, test::WithHeifSize(photo, 16, 16));
        arguments.insert(arguments.end(), {"small-" + format, "huge-" + format, "lying-" + format});
    }
    const test::ProcessEnd end = test::RunBatchProcess(arguments, dir.Path());
    EXPECT_EQ(end.status, 1) << end.out << end.err;
    const std::vector<json> lines = test::JsonLines(end.out);
    ASSERT_EQ(lines.size(), 7u) << end.out;
    for (const json& line : lines) {
        if (line["type"] != "photo") {
            continue;
        }
        const std::string photo = line["input"];
        if (photo.starts_with("lying")) {
            EXPECT_EQ(line["status"], "failed") << line.dump();
            EXPECT_EQ(line["message"], "Image " + std::string(photo.ends_with("avif") ? "AVIF" : "HEIF") +
                                           " incorrecte : image codée plus grande que sa taille annoncée");
        } else {
            EXPECT_EQ(line["status"], "converted") << line.dump();
        }
    }
    for (const std::string format : {"heif", "avif"}) {
        EXPECT_EQ(ReadWholeFile(dir.File("huge-" + format + "_web.jpg")),
                  ReadWholeFile(dir.File("small-" + format + "_web.jpg")));
    }
}

} // namespace
} // namespace varnelio
