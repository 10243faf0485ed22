#pragma once
// The shared photo corpus (camera JPEGs, large photos, the BMP suite), found through
// $VARNELIO_CORPUS. Tests that use it skip when it is absent:
//
//   auto dir = CorpusDir("jpeg");  if (!dir) GTEST_SKIP() << "corpus absent";

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varnelio::test {

std::optional<std::filesystem::path> CorpusDir(const std::string& sub);
// Files of a corpus folder (recursive) with one of the extensions (lower case, with dot), sorted.
std::vector<std::filesystem::path> CorpusFiles(const std::string& sub,
                                               const std::vector<std::string>& extensions);

} // namespace varnelio::test
