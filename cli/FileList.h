#pragma once
// Photo paths read from a list (--files-from): one per line, or each ended by a NUL byte
// (find -print0). Each path is taken as it stands, as a photo given as an argument would be: a
// folder in a list is not walked.
//
//   std::vector<BatchInput> inputs = ReadFileList("liste.txt", false);   // throws UsageError
//
// Empty entries are passed over; a line may end with "\r\n". A line holding a control character,
// a NUL byte without -0, an entry longer than any path or a list past kMaxFileListBytes is refused
// before any photo is converted: such a list is most likely not a list.

#include "PhotoWalk.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnelio {

inline constexpr std::size_t kMaxFileListEntry = 4096;
inline constexpr std::uint64_t kMaxFileListBytes = 256u << 20;

// "-" reads standard input.
std::vector<BatchInput> ReadFileList(const std::string& path, bool nullSeparated);

// The same from an open descriptor, which `name` names in messages.
std::vector<BatchInput> ReadFileList(int fd, const std::string& name, bool nullSeparated);

} // namespace varnelio
