#pragma once
// The first bytes of a file and its size, so that a loader can refuse it before it is read whole.
//
//   FileHead head = ReadFileHead(path, 64);   // EFOpenError, EReadError
//   if (head.size > limit) ...
//
// Only a regular file is read (FileOpening.h).

#include <cstdint>
#include <string>
#include <vector>

namespace varnelio {

struct FileHead {
    std::vector<std::uint8_t> bytes; // at most the count asked for
    std::int64_t size = 0;
};

FileHead ReadFileHead(const std::string& path, std::size_t count);

} // namespace varnelio
