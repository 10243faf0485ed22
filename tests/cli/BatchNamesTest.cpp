#include "cli/BatchRunner.h"
#include "platform/core/FileBytes.h"
#include "tests/cli/ScaleFixtures.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

// Batches whose outputs are named by a template (--name).
class BatchNames : public ::testing::Test {
protected:
    // A phone photo taken on 2021-06-05 by its camera data, stored 80 x 60 and shown turned a
    // quarter (60 x 80).
    std::string Phone(const std::string& relative) {
        return Write(relative, test::MakePhoto(test::NoiseBitmap(80, 60, 4),
                                               test::MakeExifBlock({.orientation = 6}), {}));
    }

    // A 90 x 60 photo without camera data, last changed on 2019-03-04 at noon, local time.
    std::string Plain(const std::string& relative) {
        const std::string path = Write(relative, test::MakePhoto(test::NoiseBitmap(90, 60, 5), {}, {}));
        std::tm noon{};
        noon.tm_year = 2019 - 1900;
        noon.tm_mon = 2;
        noon.tm_mday = 4;
        noon.tm_hour = 12;
        noon.tm_isdst = -1;
        const timespec times[2] = {{std::mktime(&noon), 0}, {std::mktime(&noon), 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return path;
    }

    std::string Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        fs::create_directories((dir_.Path() / relative).parent_path());
        return dir_.Write(relative, bytes);
    }

    BatchOptions Options(std::vector<std::string> photos, const std::string& name) {
        BatchOptions options;
        options.photos = std::move(photos);
        options.name = NameTemplate(name);
        options.jobs = 2;
        return options;
    }

    test::TempDir dir_;
};

// Every field, for a photo dated by its camera and turned, and one dated by its file; each
// version's bytes are those of the default name's run. A rerun finds them all, the walk takes none
// of them for photos (by their mark, and by the template without it), and --json names them.
TEST_F(BatchNames, EveryFieldNamesEachVersionAndRerunsFindThem) {
    Phone("phone.jpg");
    Plain("plain.jpg");
    BatchOptions options =
        Options({dir_.Path().string()}, "{date}_{nom}-{largeur}x{hauteur}_{taille}_q{qualite}.{format}");
    options.sizes = {40, WebSize::Box(30, 30)};
    options.boxFit = BoxFit::Fill;
    options.quality = 50;
    BatchCounts counts;
    const std::string out = test::RunBatchText(options, &counts);
    EXPECT_EQ(counts.converted, 2) << out;
    const std::set<std::string> named = {"2021-06-05_phone-30x40_40_q50.jpeg.jpg",
                                         "2021-06-05_phone-30x30_30x30_q50.jpeg.jpg",
                                         "2019-03-04_plain-40x27_40_q50.jpeg.jpg",
                                         "2019-03-04_plain-30x30_30x30_q50.jpeg.jpg",
                                         "phone.jpg",
                                         "plain.jpg"};
    EXPECT_EQ(test::FileNamesUnder(dir_.Path()), named) << out;

    BatchOptions plainNames = options;
    plainNames.name = NameTemplate();
    plainNames.outputDir = (dir_.Path() / "seul").string();
    test::RunBatchText(plainNames);
    EXPECT_EQ(ReadWholeFile(dir_.File("2021-06-05_phone-30x40_40_q50.jpeg.jpg")),
              ReadWholeFile(dir_.File("seul/phone_web-40.jpg")));
    EXPECT_EQ(ReadWholeFile(dir_.File("2019-03-04_plain-30x30_30x30_q50.jpeg.jpg")),
              ReadWholeFile(dir_.File("seul/plain_web-30x30.jpg")));
    fs::remove_all(dir_.Path() / "seul");

    const std::string again = test::RunBatchText(options, &counts);
    EXPECT_EQ(counts.converted, 0) << again;
    EXPECT_EQ(counts.skipped, 2) << again;

    // Without its mark, an output is still known by the template, its photo beside it.
    ::removexattr(dir_.File("2019-03-04_plain-40x27_40_q50.jpeg.jpg").c_str(), "user.varnelio.web-version");
    BatchOptions json = options;
    json.json = true;
    const std::string objects = test::RunBatchText(json, &counts);
    EXPECT_EQ(counts.skipped, 2) << objects;
    EXPECT_EQ(counts.failed, 0) << objects;
    const nlohmann::json first = nlohmann::json::parse(objects.substr(0, objects.find('\n')));
    EXPECT_EQ(first["output"], dir_.File("2021-06-05_phone-30x40_40_q50.jpeg.jpg")) << objects;
    EXPECT_EQ(first["versions"][1]["output"], dir_.File("2021-06-05_phone-30x30_30x30_q50.jpeg.jpg"));
}

// Under -o each photo keeps its place in the tree; two photos of one folder that the template
// names alike share a name, which the first takes, and the second fails; a photo that cannot be
// read for its name fails as its conversion would; a dry run names what it would write.
TEST_F(BatchNames, TreesCollisionsAndUnreadablePhotos) {
    Phone("photos/2021/a.jpg");
    Phone("photos/2021/b.jpg");
    Phone("photos/vieilles/c.jpg");
    Write("photos/vieilles/pas-une-photo.jpg", {'n', 'o', 'n'});
    const std::string out = (dir_.Path() / "web").string();
    BatchOptions options = Options({(dir_.Path() / "photos").string()}, "{date}");
    options.recursive = true;
    options.outputDir = out;

    BatchOptions dry = options;
    dry.dryRun = true;
    const std::string planned = test::RunBatchText(dry);
    EXPECT_NE(planned.find(" -> " + out + "/2021/2021-06-05.jpg : à convertir"), std::string::npos)
        << planned;
    EXPECT_FALSE(fs::exists(out));

    BatchCounts counts;
    const std::string lines = test::RunBatchText(options, &counts);
    EXPECT_EQ(counts.converted, 2) << lines;
    EXPECT_EQ(counts.failed, 2) << lines;
    EXPECT_EQ(test::FileNamesUnder(out),
              (std::set<std::string>{"2021/2021-06-05.jpg", "vieilles/2021-06-05.jpg"}));
    EXPECT_NE(lines.find("b.jpg : échec : " + out + "/2021/2021-06-05.jpg est déjà le nom de la version web"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("pas-une-photo.jpg : échec : ce fichier n'est pas une photo"), std::string::npos)
        << lines;
}

} // namespace
} // namespace varnelio
