// The BMP suite of the shared corpus: every "good" file must show what its reference rendering
// shows, every "bad" one must be refused with one of our messages or load as a sane picture, and
// each "questionable" one has the outcome decided for it below.

#include "pipeline/PhotoImport.h"
#include "platform/core/Exceptions.h"
#include "tests/pipeline/PngReference.h"
#include "tests/support/Corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace varnelio {
namespace {

struct Outcome {
    bool loads = true;
    // Reference rendering to match, or "" when the file loads but no rendering shows what we show.
    // Alpha is not ours to show: RGB is compared wherever the reference is not fully transparent.
    std::string reference;
    // Allowed difference per channel: 16- and 32-bit references were scaled where we replicate
    // or cut bits.
    int tolerance = 0;
    // The reference shows the red and green channels swapped back by a colour profile we ignore.
    bool redGreenSwapped = false;
};

Outcome Loads(std::string reference, int tolerance = 0) {
    return {true, std::move(reference), tolerance, false};
}
Outcome Refused() {
    return {false, "", 0, false};
}

const std::map<std::string, Outcome>& GoodFiles() {
    static const std::map<std::string, Outcome> files = {
        {"pal1.bmp", Loads("pal1.png")},
        {"pal1bg.bmp", Loads("pal1bg.png")},
        {"pal1wb.bmp", Loads("pal1.png")},
        {"pal4.bmp", Loads("pal4.png")},
        {"pal4gs.bmp", Loads("pal4gs.png")},
        {"pal4rle.bmp", Loads("pal4.png")},
        {"pal8-0.bmp", Loads("pal8.png")},
        {"pal8.bmp", Loads("pal8.png")},
        {"pal8gs.bmp", Loads("pal8gs.png")},
        {"pal8nonsquare.bmp", Loads("pal8nonsquare-e.png")}, // shown as stored, not stretched
        {"pal8os2.bmp", Loads("pal8.png")},
        {"pal8rle.bmp", Loads("pal8.png")},
        {"pal8topdown.bmp", Loads("pal8.png")},
        {"pal8v4.bmp", Loads("pal8.png")},
        {"pal8v5.bmp", Loads("pal8.png")},
        {"pal8w124.bmp", Loads("pal8w124.png")},
        {"pal8w125.bmp", Loads("pal8w125.png")},
        {"pal8w126.bmp", Loads("pal8w126.png")},
        {"rgb16-565.bmp", Loads("rgb16-565.png", 1)},
        {"rgb16-565pal.bmp", Loads("rgb16-565.png", 1)},
        {"rgb16.bmp", Loads("rgb16.png", 1)},
        {"rgb16bfdef.bmp", Loads("rgb16.png", 1)},
        {"rgb24.bmp", Loads("rgb24.png")},
        {"rgb24pal.bmp", Loads("rgb24.png")},
        {"rgb32.bmp", Loads("rgb24.png")},
        {"rgb32bf.bmp", Loads("rgb24.png")},
        {"rgb32bfdef.bmp", Loads("rgb24.png")},
    };
    return files;
}

const std::map<std::string, Outcome>& QuestionableFiles() {
    static const std::map<std::string, Outcome> files = [] {
        std::map<std::string, Outcome> f = {
            {"pal1huffmsb.bmp", Refused()}, // Huffman 1D: not a compression we read
            {"pal1p1.bmp", Loads("pal1p1.png")},
            {"pal2.bmp", Refused()}, // 2 bits per pixel
            {"pal2color.bmp", Refused()},
            {"pal4rlecut.bmp", Loads("pal4rlecut-b.png")}, // skipped pixels are black
            {"pal4rletrns.bmp", Loads("pal4rletrns-b.png")},
            {"pal8offs.bmp", Loads("pal8.png")},
            {"pal8os2-hs.bmp", Loads("pal8.png")},
            {"pal8os2-sz.bmp", Loads("pal8.png")},
            {"pal8os2sp.bmp", Loads("pal8.png")},
            {"pal8os2v2-16.bmp", Loads("pal8.png")},
            {"pal8os2v2-40sz.bmp", Loads("pal8.png")},
            {"pal8os2v2-sz.bmp", Loads("pal8.png")},
            {"pal8os2v2.bmp", Loads("pal8.png")},
            {"pal8oversizepal.bmp", Loads("pal8.png")},
            {"pal8rlecut.bmp", Loads("pal8rlecut-b.png")},
            {"pal8rletrns.bmp", Loads("pal8rletrns-b.png")},
            {"rgb16-231.bmp", Loads("rgb16-231.png")},
            {"rgb16-3103.bmp", Loads("rgb16-3103.png", 1)},
            {"rgb16faketrns.bmp", Loads("rgb16.png", 1)},
            {"rgb24jpeg.bmp", Refused()}, // embedded JPEG and PNG are for printers
            {"rgb24largepal.bmp", Loads("rgb24.png")},
            {"rgb24lprof.bmp", Loads("rgb24.png")},
            {"rgb24png.bmp", Refused()},
            {"rgb24prof.bmp", Loads("rgb24.png")},
            {"rgb24prof2.bmp", Loads("rgb24.png")},
            {"rgb24rle24.bmp", Refused()}, // OS/2 RLE24
            {"rgb32-111110.bmp", Loads("rgb24.png", 1)},
            {"rgb32-7187.bmp", Loads("rgb32-7187.png")},
            {"rgb32-xbgr.bmp", Loads("rgb24.png")},
            {"rgb32fakealpha.bmp", Loads("rgb24.png")},
            {"rgb32h52.bmp", Loads("rgb24.png")},
            {"rgba16-1924.bmp", Loads("rgba16-1924.png")},
            {"rgba16-4444.bmp", Loads("rgba16-4444.png")},
            {"rgba16-5551.bmp", Loads("rgba16-5551.png", 1)},
            {"rgba32-1.bmp", Loads("rgba32.png")},
            {"rgba32-1010102.bmp", Loads("rgba32-1010102.png", 1)},
            {"rgba32-2.bmp", Loads("rgba32.png")},
            {"rgba32-61754.bmp", Loads("rgba32-61754.png")},
            {"rgba32-81284.bmp", Loads("rgba32-81284.png")},
            {"rgba32abf.bmp", Refused()}, // compression 6
            {"rgba32h56.bmp", Loads("rgba32.png")},
            {"rgba64.bmp", Refused()}, // 64 bits per pixel
        };
        f["rgb24prof2.bmp"].redGreenSwapped = true;
        return f;
    }();
    return files;
}

const std::map<std::string, Outcome>& BadFiles() {
    static const std::map<std::string, Outcome> files = {
        {"badbitcount.bmp", Refused()},
        {"badbitssize.bmp", Loads("pal1.png")}, // the image size field is not needed to read it
        {"baddens1.bmp", Loads("pal1.png")},
        {"baddens2.bmp", Loads("pal1.png")},
        {"badfilesize.bmp", Loads("pal1.png")},
        {"badheadersize.bmp", Loads("pal1.png")},
        {"badpalettesize.bmp", Loads("pal8.png")}, // the table ends where the pixels start
        {"badplanes.bmp", Refused()},
        {"badrle.bmp", Loads("")},
        {"badrle4.bmp", Loads("")},
        {"badrle4bis.bmp", Loads("")},
        {"badrle4ter.bmp", Loads("")},
        {"badrlebis.bmp", Loads("")},
        {"badrleter.bmp", Loads("")},
        {"badwidth.bmp", Refused()},
        {"pal8badindex.bmp", Loads("")},
        {"reallybig.bmp", Refused()},
        {"rgb16-880.bmp", Loads("rgb16-880.png")},
        {"rletopdown.bmp", Loads("pal8.png")}, // read top row first, as its height says
        {"shortfile.bmp", Loads("")},
    };
    return files;
}

class BmpSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterPhotoFormats(); }

    void SetUp() override {
        if (!test::CorpusDir("bmp/reference")) {
            GTEST_SKIP() << "BMP suite absent from the corpus";
        }
    }

    static std::vector<std::filesystem::path> Files(const std::string& folder) {
        return test::CorpusFiles("bmp/" + folder, {".bmp"});
    }

    // Loads the file as an import does; returns the exception's message when it was refused.
    static std::optional<std::string> Import(const std::filesystem::path& file, TBitmap& work) {
        TPicture picture;
        try {
            picture.LoadFromFile(file.string());
        } catch (const Exception& e) {
            return e.Message();
        }
        FlattenPhoto(picture, work);
        return std::nullopt;
    }

    static void CheckAgainstReference(const TBitmap& work, const Outcome& outcome) {
        const auto reference = test::ReadPngRgba(*test::CorpusDir("bmp/reference") / outcome.reference);
        ASSERT_TRUE(reference) << outcome.reference;
        ASSERT_EQ(work.Width(), reference->width);
        ASSERT_EQ(work.Height(), reference->height);
        int worst = 0;
        int badPixels = 0;
        std::string first;
        for (int y = 0; y < work.Height(); ++y) {
            const std::uint8_t* have = work.ScanLine(y);
            for (int x = 0; x < work.Width(); ++x) {
                const std::uint8_t* want = reference->Rgba(x, y);
                if (want[3] == 0) {
                    continue; // a fully transparent reference pixel shows no colour to compare
                }
                const int red = outcome.redGreenSwapped ? want[1] : want[0];
                const int green = outcome.redGreenSwapped ? want[0] : want[1];
                const int diff = std::max({std::abs(have[3 * x + 2] - red), std::abs(have[3 * x + 1] - green),
                                           std::abs(have[3 * x] - want[2])});
                worst = std::max(worst, diff);
                if (diff > outcome.tolerance && badPixels++ == 0) {
                    first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): have " +
                            std::to_string(have[3 * x + 2]) + "," + std::to_string(have[3 * x + 1]) + "," +
                            std::to_string(have[3 * x]) + " expected " + std::to_string(red) + "," +
                            std::to_string(green) + "," + std::to_string(want[2]);
                }
            }
        }
        EXPECT_EQ(badPixels, 0) << outcome.reference << ": largest difference " << worst << ", " << first;
    }

    static void CheckFolder(const std::string& folder, const std::map<std::string, Outcome>& outcomes) {
        const auto files = Files(folder);
        ASSERT_FALSE(files.empty());
        std::set<std::string> seen;
        for (const auto& file : files) {
            const std::string name = file.filename().string();
            SCOPED_TRACE(folder + "/" + name);
            seen.insert(name);
            TBitmap work;
            const std::optional<std::string> refused = Import(file, work);
            const auto known = outcomes.find(name);
            if (known == outcomes.end()) {
                // A file this table does not know yet: refused with our message, or a sane picture.
                EXPECT_TRUE(refused || (work.Width() > 0 && work.Height() > 0));
                continue;
            }
            const Outcome& outcome = known->second;
            if (!outcome.loads) {
                EXPECT_EQ(refused.value_or("(loaded)"), "Image bitmap incorrecte");
                continue;
            }
            ASSERT_FALSE(refused) << *refused;
            EXPECT_GT(work.Width(), 0);
            EXPECT_GT(work.Height(), 0);
            if (!outcome.reference.empty()) {
                CheckAgainstReference(work, outcome);
            }
        }
        for (const auto& [name, outcome] : outcomes) {
            EXPECT_TRUE(seen.count(name)) << folder << "/" << name << " is missing from the corpus";
        }
    }
};

TEST_F(BmpSuite, GoodFilesShowTheirReference) {
    CheckFolder("good", GoodFiles());
}

TEST_F(BmpSuite, QuestionableFilesHaveTheirDecidedOutcome) {
    CheckFolder("questionable", QuestionableFiles());
}

TEST_F(BmpSuite, BadFilesAreRefusedOrLoadSanely) {
    CheckFolder("bad", BadFiles());
}

TEST_F(BmpSuite, BitmapArrayContainerIsRefused) {
    for (const auto& file : Files("related")) {
        TBitmap work;
        EXPECT_EQ(Import(file, work).value_or("(loaded)"), "Image bitmap incorrecte") << file;
    }
}

} // namespace
} // namespace varnelio
