#pragma once
// Whole-file reads and safe whole-file writes.
//
//   std::vector<uint8_t> bytes = ReadWholeFile(path);   // EFOpenError, EReadError
//   WriteFileReplacing(path, bytes);                    // EFCreateError, EWriteError
//
// Only a regular file is read (FileOpening.h). WriteFileReplacing is WriteFile (FileWriting.h)
// replacing what is there: a failed write leaves the former file untouched and no temporary file
// behind.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varnelio {

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace varnelio
