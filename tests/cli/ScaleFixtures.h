#pragma once
// A small photo library for the tests of batches at scale, ways to run a batch in the test's own
// process and to compare what runs left.
//
//   std::vector<std::string> photos = MakePhotoLibrary(dir / "photos");   // relative paths
//   std::string lines = RunBatchText(options, &counts);                   // its French lines
//   EXPECT_EQ(FilesUnder(dir / "web"), FilesUnder(dir / "reference"));
//   EXPECT_EQ(FileNamesUnder(dir / "web"), (std::set<std::string>{"a_web.jpg"}));
//   for (const nlohmann::json& line : JsonLines(end.out)) { ... }

#include "cli/BatchOptions.h"
#include "cli/BatchReport.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace varnelio::test {

// JPEG photos in three folders, a BMP beside a JPEG of the same name, a broken JPEG, a text file;
// the paths of the files a walk takes, relative to `root`.
std::vector<std::string> MakePhotoLibrary(const std::filesystem::path& root);

// The batch run in this process: its French lines (its progress dropped), its counts in `counts`.
std::string RunBatchText(const BatchOptions& options, BatchCounts* counts = nullptr);

// Every file under the folder, by its path relative to it, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::filesystem::path& folder);

// Every entry under the folder but its folders, by its path relative to it.
std::set<std::string> FileNamesUnder(const std::filesystem::path& folder);

// One JSON value per line; a line that is not JSON fails the test.
std::vector<nlohmann::json> JsonLines(const std::string& text);

} // namespace varnelio::test
