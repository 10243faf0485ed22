// HDR photos through the whole batch: an Ultra HDR JPEG in gives one out that exiftool reads as
// such, --no-hdr the standard picture alone, and the JSON says when a gain map is left out.

#include "pipeline/GainMapJpeg.h"
#include "pipeline/JpegRowReader.h"
#include "platform/core/FileBytes.h"
#include "tests/cli/BatchProcess.h"
#include "tests/support/Corpus.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"
#include "ultrahdr/UltraHdrReader.h"
#include "ultrahdr/UltraHdrWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

// Builds a 400 x 300 photo with a 100 x 75 gain map, a quarter of it each way. The values 0.5, 4
// and 4 are those the first test expects to read back from the converted file, so change them in
// both places.
std::vector<std::uint8_t> HdrPhoto() {
    TBitmap map;
    map.SetPixelFormat(TPixelFormat::pf24bit);
    map.SetSize(100, 75);
    GainMapValues values;
    values.gainMapMin = {0.5, 0.5, 0.5};
    values.gainMapMax = {4, 4, 4};
    values.hdrCapacityMax = 4;
    return WriteUltraHdr(test::MakePhoto(test::NoiseBitmap(400, 300, 5), {}, {}),
                         EncodeGainMapJpeg(map, true, 90), values);
}

// What a command prints; the paths given are the test's own.
std::string Output(const std::string& command) {
    // popen hands the command to the shell, so redirections work. The command's exit status is
    // dropped: a failure shows only as missing or unexpected text.
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        // Appending by count keeps zero bytes, which a C string append would stop at.
        out.append(buffer, read);
    }
    ::pclose(pipe);
    return out;
}

bool HaveExiftool() {
    // The shell prints the program's path when it finds it and nothing otherwise, so an empty
    // result means absent.
    return Output("command -v exiftool").find("exiftool") != std::string::npos;
}

nlohmann::json Exiftool(const std::string& arguments) {
    // -j prints an array with one object per file, hence [0]; -n gives raw numbers, -G1 puts the
    // group before each key, as in "MPF0:NumberOfImages", and -a keeps duplicate tags. Empty
    // output makes parse throw, so the tests check HaveExiftool first.
    return nlohmann::json::parse(Output("exiftool -j -n -G1 -a " + arguments))[0];
}

class BatchHdr : public ::testing::Test {
protected:
    test::TempDir dir_;
};

TEST_F(BatchHdr, UltraHdrInGivesUltraHdrOutThatExiftoolReads) {
    if (!HaveExiftool()) {
        GTEST_SKIP() << "exiftool absent (libimage-exiftool-perl, which the set-up installs)";
    }
    dir_.Write("hdr.jpg", HdrPhoto());
    ASSERT_EQ(test::RunBatchProcess({"-s", "200", "hdr.jpg"}, dir_.Path()).status, 0);
    const std::string web = dir_.File("hdr_web.jpg");
    // The length of the whole file, against which the two pictures' lengths are added up below.
    const auto size = static_cast<std::int64_t>(fs::file_size(web));

    const nlohmann::json tags = Exiftool("-MPF:all -XMP-hdrgm:all '" + web + "'");
    EXPECT_EQ(tags["MPF0:NumberOfImages"], 2);
    EXPECT_EQ(tags["MPImage1:MPImageStart"], 0);
    // The two pictures must fill the file without gap or overlap. If the first were 9000 bytes
    // long in a file of 11000, the second would have to start at 9000 and be 2000 long.
    const std::int64_t first = tags["MPImage1:MPImageLength"];
    EXPECT_EQ(tags["MPImage2:MPImageStart"], first);
    EXPECT_EQ(first + tags["MPImage2:MPImageLength"].get<std::int64_t>(), size);
    // Comparing the dumped text tells 1.0 from 1, which a numeric comparison would treat as equal.
    EXPECT_EQ(tags["XMP-hdrgm:Version"].dump(), "1.0");

    const std::string map = dir_.File("map.jpg");
    // The shell writes the second picture to the file, so the returned text is empty and not used.
    Output("exiftool -b -MPImage2 '" + web + "' > '" + map + "'");
    const nlohmann::json values = Exiftool("-XMP-hdrgm:all '" + map + "'");
    // The values HdrPhoto wrote must come through the conversion unchanged, although the map
    // itself is resized.
    EXPECT_EQ(values["XMP-hdrgm:GainMapMin"], 0.5);
    EXPECT_EQ(values["XMP-hdrgm:GainMapMax"], 4);
    EXPECT_EQ(values["XMP-hdrgm:HDRCapacityMax"], 4);
    EXPECT_EQ(values["XMP-hdrgm:BaseRenditionIsHDR"], false);
    // A quarter of 200 x 150.
    const JpegHeader header = ReadJpegHeader(ReadWholeFile(map));
    EXPECT_EQ(header.width, 50);
    // 150 / 4 is 37.5, which is rounded up to 38.
    EXPECT_EQ(header.height, 38);
}

TEST_F(BatchHdr, EveryCorpusHdrPhotoGivesAFileExiftoolReadsAsUltraHdr) {
    const auto gainmap = test::CorpusDir("gainmap");
    // CorpusDir gives nothing when the photos are not installed; the test is then skipped rather
    // than passing on an empty list.
    if (!gainmap || !HaveExiftool()) {
        GTEST_SKIP() << "corpus or exiftool absent";
    }
    for (const fs::path& photo : test::CorpusFiles("gainmap", {".jpg", ".heic"})) {
        SCOPED_TRACE(photo.filename().string());
        ASSERT_EQ(test::RunBatchProcess({"--overwrite", "-o", "web", photo.string()}, dir_.Path()).status, 0);
        // "-o web" is relative, and the result is looked for under the temporary folder that was
        // given to the run.
        const std::string web = (dir_.Path() / "web" / photo.stem()).string() + "_web.jpg";
        const nlohmann::json tags = Exiftool("-MPF:all -XMP-hdrgm:all '" + web + "'");
        EXPECT_EQ(tags["MPF0:NumberOfImages"], 2);
        const std::int64_t first = tags["MPImage1:MPImageLength"];
        EXPECT_EQ(tags["MPImage2:MPImageStart"], first);
        EXPECT_EQ(first + tags["MPImage2:MPImageLength"].get<std::int64_t>(),
                  static_cast<std::int64_t>(fs::file_size(web)));
        const std::string map = dir_.File("map.jpg");
        // The same map.jpg serves each round: the shell's ">" empties it first, so nothing of the
        // previous photo's map remains.
        Output("exiftool -b -MPImage2 '" + web + "' > '" + map + "'");
        const nlohmann::json values = Exiftool("-XMP-hdrgm:all '" + map + "'");
        EXPECT_GT(values["XMP-hdrgm:GainMapMax"].get<double>(), 1);
        EXPECT_EQ(values["XMP-hdrgm:HDRCapacityMax"], values["XMP-hdrgm:GainMapMax"]);
        // The Ultra HDR photo's quarter-size map gives 150 x 85, the iPhone's half-size one 225 x 300.
        const JpegHeader header = ReadJpegHeader(ReadWholeFile(map));
        // Comparing the longer side covers both orientations: 150 for the 150 x 85 map, 300 for
        // the 225 x 300 one.
        EXPECT_EQ(std::max(header.width, header.height), photo.extension() == ".heic" ? 300 : 150);
    }
}

// Three runs on one photo: a JPEG without its map, a WebP that has to report the loss, and a WebP
// for which --no-hdr was asked, so there is no loss to report.
TEST_F(BatchHdr, NoHdrWritesThePictureAloneAndOtherFormatsSayTheMapIsLeftOut) {
    dir_.Write("hdr.jpg", HdrPhoto());
    ASSERT_EQ(test::RunBatchProcess({"--no-hdr", "hdr.jpg"}, dir_.Path()).status, 0);
    EXPECT_EQ(ReadUltraHdr(SpanSource(ReadWholeFile(dir_.File("hdr_web.jpg")))).outcome,
              UltraHdrOutcome::None);

    const test::ProcessEnd webp =
        test::RunBatchProcess({"--format", "webp", "--json", "hdr.jpg"}, dir_.Path());
    ASSERT_EQ(webp.status, 0);
    // The output holds one JSON object per line, and the photo's comes first. Parsing the text
    // whole would fail at the second object.
    const nlohmann::json object = nlohmann::json::parse(webp.out.substr(0, webp.out.find('\n')));
    EXPECT_EQ(object["note"], "carte de gain HDR non conservée : le format WebP n'en a pas");
    EXPECT_NE(webp.err.find(", WebP, carte de gain HDR non conservée : le format WebP n'en a pas\n"),
              std::string::npos)
        << webp.err;
    // The previous run left a WebP version at the same name, so without --overwrite the photo
    // would be skipped and the missing note would prove nothing.
    const test::ProcessEnd quiet = test::RunBatchProcess(
        {"--format", "webp", "--json", "--no-hdr", "--overwrite", "hdr.jpg"}, dir_.Path());
    EXPECT_EQ(nlohmann::json::parse(quiet.out.substr(0, quiet.out.find('\n'))).count("note"), 0u);
}

} // namespace
} // namespace varnelio
