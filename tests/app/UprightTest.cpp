#include "tests/app/WindowFixture.h"

#include "pipeline/JpegDecoder.h"
#include "pipeline/SizeReport.h"
#include "platform/core/FileBytes.h"
#include "tests/app/TurnedPictures.h"
#include "tests/support/Corpus.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/SyntheticImages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace varnelio::test {
namespace {

class Upright : public WindowFixture {
protected:
    // varnelio-batch's web version of the photo with these options, at 600 and 25.
    std::vector<std::uint8_t> ByTheBatch(const std::string& photo, const std::string& options) {
        const std::string folder = home_.File("batch");
        const std::string command = std::string("'") + VARNELIO_BATCH_EXE + "' " + options + " -o '" +
                                    folder + "' '" + photo + "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        const std::filesystem::path name = std::filesystem::path(photo).stem().string() + "_web.jpg";
        return ReadWholeFile((folder / name).string());
    }

    // The corpus folder's photos copied under "photos/<name>", where a drop may write beside them.
    std::filesystem::path CopiedCorpus(const std::filesystem::path& corpus, const std::string& name) {
        const std::filesystem::path copy = home_.Path() / "photos" / name;
        std::filesystem::create_directories(copy);
        for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
            std::filesystem::copy_file(entry.path(), copy / entry.path().filename());
        }
        return copy;
    }
};

// A third of a picture's columns, from its left or right side.
TBitmap Third(const TBitmap& picture, bool right) {
    const int width = picture.Width() / 3;
    const int from = right ? picture.Width() - width : 0;
    TBitmap part;
    part.SetPixelFormat(TPixelFormat::pf24bit);
    part.SetSize(width, picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
        std::memcpy(part.ScanLine(y), picture.ScanLine(y) + 3 * from, static_cast<std::size_t>(width) * 3);
    }
    return part;
}

// The corpus's samples show one scene stored turned each way with the tag's number in the middle:
// upright, their outer thirds show the same scene.
double OuterThirdsPsnr(const TBitmap& a, const TBitmap& b) {
    return std::min(Psnr(Third(a, false), Third(b, false)), Psnr(Third(a, true), Third(b, true)));
}

TEST_F(Upright, EveryOrientationTagIsPreviewedAndSavedUpright) {
    for (int tag = 1; tag <= 8; ++tag) {
        const std::string photo =
            FileWith("tag" + std::to_string(tag) + ".jpg",
                     MakePhoto(Quarters(80, 60), MakeExifBlock({.orientation = tag}), {}));
        const TBitmap web = DecodeJpeg(SavedByTheWindow(photo, 80, 90));
        const bool turned = tag >= 5;
        EXPECT_EQ(web.Width(), turned ? 60 : 80) << "tag " << tag;
        EXPECT_EQ(web.Height(), turned ? 80 : 60) << "tag " << tag;
        const TurnedCorners shown = CornersShownBy(tag);
        EXPECT_EQ(QuarterAt(web, shown.storedTopLeft), "rouge") << "tag " << tag;
        EXPECT_EQ(QuarterAt(web, shown.storedTopRight), "vert") << "tag " << tag;

        EXPECT_EQ(SavingForm()->Image4->size(), QSize(web.Width(), web.Height()))
            << "the preview shows it upright";
        EXPECT_EQ(SavingForm()->WorkBitmap().Width(), 80) << "the photo itself stays as stored";
        EXPECT_EQ(Boxes().back().Text,
                  SizeReportText(turned ? 60 : 80, turned ? 80 : 60, 80, photo, PreviewFile()))
            << "the report gives the upright size";
    }
    // Upright already: today's bytes.
    const std::string upright =
        FileWith("droite.jpg", MakePhoto(NoiseBitmap(80, 60, 3), MakeExifBlock({.orientation = 1}), {}));
    EXPECT_EQ(SavedByTheWindow(upright, 80, 90), ExpectedWebJpeg(upright, 80, 90));
}

// Colours from an embedded profile to sRGB, after the turn, exactly as the batch converts them.
TEST_F(Upright, AProfiledPhotoGivesTheBatchsSrgbBytes) {
    struct Case {
        std::string photo;
        std::string options;
    } cases[] = {
        {FileWith("adobe.jpg", MakePhoto(NoiseBitmap(120, 90, 5), {}, AdobeRgbProfile())), "--srgb"},
        {FileWith("adobe-6.jpg",
                  MakePhoto(NoiseBitmap(120, 90, 6), MakeExifBlock({.orientation = 6}), AdobeRgbProfile())),
         "--auto-orient --srgb"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // "Generic RGB" profiles and orientation tags, as a phone's photo editor writes them.
    if (const auto corpus = CorpusDir("jpeg/orientation")) {
        for (const char* name : {"portrait_6.jpg", "landscape_3.jpg"}) {
            all.push_back({(*corpus / name).string(), "--auto-orient --srgb"});
        }
    }
    for (const Case& c : all) {
        const std::vector<std::uint8_t> window = SavedByTheWindow(c.photo, 600, 25);
        EXPECT_EQ(window, ByTheBatch(c.photo, c.options)) << c.photo;
        EXPECT_NE(window, ExpectedWebJpeg(c.photo, 600, 25)) << c.photo << " was not converted";
    }
}

// The window's file is the batch's default web version (but for an HDR photo's gain map, which the
// window does not carry), whatever the camera wrote; a photo the window cannot read, the batch
// cannot either.
TEST_F(Upright, EveryCorpusPhotoGivesTheBatchsDefaultBytes) {
    const auto corpus = CorpusDir("jpeg");
    if (!corpus) {
        GTEST_SKIP() << "corpus absent";
    }
    const std::string folder = home_.File("batch");
    const std::string command = std::string("'") + VARNELIO_BATCH_EXE + "' --no-hdr -r -o '" + folder +
                                "' '" + corpus->string() + "' > /dev/null 2>&1";
    std::system(command.c_str());
    int compared = 0;
    for (const std::filesystem::path& photo : CorpusFiles("jpeg", {".jpg", ".jpeg"})) {
        const std::filesystem::path relative = std::filesystem::relative(photo, *corpus);
        const std::filesystem::path batch =
            std::filesystem::path(folder) / relative.parent_path() / (relative.stem().string() + "_web.jpg");
        const std::size_t boxes = Boxes().size();
        TForm1& form = CreateWindow({photo.string()});
        if (!std::filesystem::exists(batch)) {
            EXPECT_TRUE(app_->Terminated()) << photo;
            continue;
        }
        ASSERT_EQ(Boxes().size(), boxes + 1) << photo;
        EXPECT_FALSE(app_->Terminated()) << photo;
        EXPECT_EQ(ReadWholeFile(PreviewFile()), ReadWholeFile(batch.string())) << photo;
        form.Close();
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

// The corpus's turned samples come out upright in the preview, and a drop of their folder writes
// the same bytes as the preview.
TEST_F(Upright, TheCorpusSamplesArePreviewedAndDroppedUpright) {
    struct Samples {
        const char* folder;
        const char* stem;
    } const sets[] = {
        {"jpeg/orientation", "landscape_"}, {"jpeg/orientation", "portrait_"}, {"orientation", "rotation-"}};
    int checked = 0;
    for (const Samples& set : sets) {
        const auto corpus = CorpusDir(set.folder);
        if (!corpus) {
            continue;
        }
        const std::filesystem::path copy = CopiedCorpus(*corpus, std::string(set.folder) + "/" + set.stem);
        const auto sample = [&](int tag) {
            return (copy / (set.stem + std::to_string(tag) + ".jpg")).string();
        };
        std::vector<std::vector<std::uint8_t>> previews;
        for (int tag = 1; tag <= 8; ++tag) {
            previews.push_back(SavedByTheWindow(sample(tag), 300, 90));
        }
        const TBitmap reference = DecodeJpeg(previews.front());
        for (int tag = 2; tag <= 8; ++tag) {
            const TBitmap upright = DecodeJpeg(previews[static_cast<std::size_t>(tag - 1)]);
            ASSERT_EQ(upright.Width(), reference.Width()) << sample(tag);
            ASSERT_EQ(upright.Height(), reference.Height()) << sample(tag);
            EXPECT_GE(OuterThirdsPsnr(upright, reference), 22.0) << sample(tag);
        }

        TForm1& form = CreateWindow();
        form.TrackBar2->setValue(300);
        form.TrackBar1->setValue(90);
        ASSERT_TRUE(DropOnPreview(form, {FileUrl(copy.string())}));
        for (int tag = 1; tag <= 8; ++tag) {
            const std::string web = (copy / (set.stem + std::to_string(tag) + "_web.jpg")).string();
            EXPECT_EQ(ReadWholeFile(web), previews[static_cast<std::size_t>(tag - 1)]) << web;
        }
        ++checked;
    }
    if (checked == 0) {
        GTEST_SKIP() << "corpus absent";
    }
}

} // namespace
} // namespace varnelio::test
