#pragma once
// A small photo library for the tests of batches at scale, and ways to compare what runs left.
//
//   std::vector<std::string> photos = MakePhotoLibrary(dir / "photos");   // relative paths
//   EXPECT_EQ(FilesUnder(dir / "web"), FilesUnder(dir / "reference"));
//   for (const nlohmann::json& line : JsonLines(end.out)) { ... }

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace varnelio::test {

// JPEG photos in three folders, a BMP beside a JPEG of the same name, a broken JPEG, a text file;
// the paths of the files a walk takes, relative to `root`.
std::vector<std::string> MakePhotoLibrary(const std::filesystem::path& root);

// Every file under the folder, by its path relative to it, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::filesystem::path& folder);

// One JSON value per line; a line that is not JSON fails the test.
std::vector<nlohmann::json> JsonLines(const std::string& text);

} // namespace varnelio::test
