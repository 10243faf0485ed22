/*
 * Checks that ExpandFileName puts the current folder before a relative path, drops "." parts and
 * doubled slashes, and leaves an empty name empty.
 */
#include "platform/qt/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace varnelio {
namespace {

TEST(Folders, ExpandFileNameAnchorsARelativePathAtTheCurrentFolder) {
    const std::string here = std::filesystem::current_path().string();
    // The ".." parts stay in place: removing one together with the folder before it could name
    // another place when that folder is a symbolic link.
    const std::pair<std::string, std::string> cases[] = {
        {"plage.jpg", here + "/plage.jpg"},
        {"./photos/./plage.jpg", here + "/photos/plage.jpg"},
        {"photos//plage.jpg", here + "/photos/plage.jpg"},
        {"../plage.jpg", here + "/../plage.jpg"},
        {"/photos/plage.jpg", "/photos/plage.jpg"},
        {"/photos/./2004/../plage.jpg", "/photos/2004/../plage.jpg"},
        {"", ""},
    };
    for (const auto& [given, expanded] : cases) {
        EXPECT_EQ(ExpandFileName(given), expanded) << given;
    }
}

} // namespace
} // namespace varnelio
