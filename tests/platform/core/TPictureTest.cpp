/*
 * Registers small fake formats in the table that TPicture consults, then loads files to see which
 * loader is chosen and what a failure leaves behind. The fake graphic reports the file's length as
 * its width and its loader's tag as its height, so two numbers show both the content and the
 * loader that ran. The table is filled once for the suite, before any test uses it.
 */
#include "platform/core/TPicture.h"
#include "platform/core/Exceptions.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace varnelio {
namespace {

// A picture class for the table tests: its width is the file's length; "bad" content fails.
class LengthGraphic : public TGraphic {
public:
    LengthGraphic(int length, int tag) : length_(length), tag_(tag) {}
    int Width() const override { return length_; }
    int Height() const override { return tag_; }
    void Draw(TBitmap&) override {}

private:
    int length_;
    int tag_;
};

TGraphicLoader LengthLoader(int tag) {
    // The tag is captured by value because the loader outlives this call.
    return [tag](std::vector<std::uint8_t> bytes) -> std::unique_ptr<TGraphic> {
        if (std::string(bytes.begin(), bytes.end()) == "bad") {
            throw EInvalidGraphic("refused");
        }
        return std::make_unique<LengthGraphic>(static_cast<int>(bytes.size()), tag);
    };
}

class TPictureTest : public ::testing::Test {
protected:
    // The first two names differ only in case, so that a lookup which ignores case finds both and
    // has to choose. The last format also has a check on the first bytes, separate from its
    // loader.
    static void SetUpTestSuite() {
        TPicture::RegisterFileFormat("tst", LengthLoader(1));
        TPicture::RegisterFileFormat("TST", LengthLoader(2)); // later entries win
        TPicture::RegisterFileFormat("alt", LengthLoader(3));
        TPicture::RegisterFileFormat("sig", LengthLoader(4),
                                     [](std::span<const std::uint8_t> head, std::int64_t) {
                                         if (head.empty() || head[0] != 'S') {
                                             throw EInvalidGraphic("no signature");
                                         }
                                     });
    }
    std::string Make(const std::string& name, const std::string& content) {
        const std::string path = dir_.File(name);
        // The unnamed stream closes at the end of the statement, so the file is complete when its
        // path is returned. Binary mode keeps the length exact, which the widths rely on.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    test::TempDir dir_;
};

TEST_F(TPictureTest, ChoosesTheClassByExtensionInAnyCaseLastEntryFirst) {
    TPicture picture;
    picture.LoadFromFile(Make("photo.TsT", "12345"));
    EXPECT_EQ(picture.Width(), 5);
    // Height 2 is the tag of the second registration, which shows that it was preferred to the
    // first.
    EXPECT_EQ(picture.Height(), 2);
}

// What the window takes as its own photos, by name and by first bytes, is the table's.
TEST_F(TPictureTest, TellsWhichFilesItsTableTakes) {
    // The name alone decides the third column, and the first bytes can then refuse: "unsigned"
    // starts with a small u, so a.SIG is named but not admitted. Only the last extension counts,
    // so a.sig.png is a png.
    const struct {
        const char* name;
        const char* content;
        bool named;
        bool admitted;
    } cases[] = {
        {"a.TST", "x", true, true},   {"a.sig", "Signed", true, true}, {"a.SIG", "unsigned", true, false},
        {"a.png", "S", false, false}, {"a", "S", false, false},        {"a.sig.png", "S", false, false},
    };
    for (const auto& c : cases) {
        const std::string path = Make(c.name, c.content);
        EXPECT_EQ(TPicture::HasFormatFor(path), c.named) << c.name;
        EXPECT_EQ(TPicture::Admits(path), c.admitted) << c.name;
    }
    // The extension is known but there is no file to read, and the answer is false rather than an
    // exception.
    EXPECT_FALSE(TPicture::Admits(dir_.File("absent.sig")));
}

TEST_F(TPictureTest, UnknownExtensionKeepsItsCaseInTheMessage) {
    // None of these files is created, so the extension must be judged before the file is opened. A
    // dot in a folder's name doesn't count as an extension.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"scan.PNG", "Extension de fichier graphique inconnue (.PNG)"},
        {"noextension", "Extension de fichier graphique inconnue (.)"},
        {"dots.d/noextension", "Extension de fichier graphique inconnue (.)"},
        {"bare.", "Extension de fichier graphique inconnue (.)"},
    };
    for (const auto& c : cases) {
        TPicture picture;
        try {
            picture.LoadFromFile(dir_.File(c.name));
            // Reached only if the load returns without throwing.
            FAIL() << c.name;
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST_F(TPictureTest, FailuresKeepTheFormerPicture) {
    TPicture picture;
    picture.LoadFromFile(Make("first.alt", "abc"));
    // Three ways to fail: the loader refuses the content, the file can't be opened, and the
    // extension is unknown.
    EXPECT_THROW(picture.LoadFromFile(Make("second.alt", "bad")), EInvalidGraphic);
    EXPECT_THROW(picture.LoadFromFile(dir_.File("missing.alt")), EFOpenError);
    EXPECT_THROW(picture.LoadFromFile(dir_.File("x.png")), EInvalidGraphic);
    // Width 3 is the length of "abc" and height 3 the tag of "alt", so the first picture is still
    // there.
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 3);
}

TEST_F(TPictureTest, BitmapIsMadeEmptyWhenFirstAskedFor) {
    TPicture picture;
    TBitmap& bitmap = picture.Bitmap();
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(&picture.Bitmap(), &bitmap);
}

} // namespace
} // namespace varnelio
