/*
 * Checks how paths are cut into folder, name and extension, and how ASCII letters change case, on
 * strings alone without touching the disk.
 */
#include "platform/core/FilePaths.h"

#include <gtest/gtest.h>

namespace varnelio {
namespace {

TEST(FilePaths, ExtensionIsFromTheLastDotAfterTheLastDelimiter) {
    struct Case {
        const char* path;
        const char* extension;
        const char* web;
        const char* folder;
    };
    // A dot in a folder's name starts no extension, so "_web.jpg" is appended to "plage". A final
    // dot is itself the extension and is replaced.
    const Case cases[] = {
        {"/photos/plage.JPG", ".JPG", "/photos/plage_web.jpg", "/photos/"},
        {"/vacances.2004/plage", "", "/vacances.2004/plage_web.jpg", "/vacances.2004/"},
        {"/photos/a.b.jpeg", ".jpeg", "/photos/a.b_web.jpg", "/photos/"},
        {"photo.", ".", "photo_web.jpg", ""},
        {"noext", "", "noext_web.jpg", ""},
        {"/dir.d/", "", "/dir.d/_web.jpg", "/dir.d/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFileExt(c.path), c.extension) << c.path;
        EXPECT_EQ(ChangeFileExt(c.path, "_web.jpg"), c.web) << c.path;
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    }
}

TEST(FilePaths, CaseFoldingTouchesAsciiOnly) {
    EXPECT_EQ(UpperCaseAscii(".JpEg"), ".JPEG");
    EXPECT_EQ(LowerCaseAscii("PNG"), "png");
    // Outside ASCII, so it comes back unchanged.
    EXPECT_EQ(UpperCaseAscii("é"), "é");
}

} // namespace
} // namespace varnelio
