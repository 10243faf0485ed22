#pragma once
// Reading an open file (a photo on disk, or bytes in memory through fmemopen) from its start.
//
//   FileHead head = ReadStreamHead(file, 64);            // then the file is back at its start
//   std::vector<uint8_t> bytes = ReadWholeStream(file);  // EReadError
//   std::int64_t size = StreamSize(file);
//
// Errors: EReadError.

#include "platform/core/FileHead.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace varnelio {

// The first `count` bytes (fewer for a shorter file) and the file's size; leaves the file at its
// start.
FileHead ReadStreamHead(std::FILE* file, std::size_t count);

// Every byte from the file's start.
std::vector<std::uint8_t> ReadWholeStream(std::FILE* file);

// The file's size now (0 when it cannot be told).
std::int64_t StreamSize(std::FILE* file);

} // namespace varnelio
