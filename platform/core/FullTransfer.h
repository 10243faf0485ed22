#pragma once
// Reading and writing a descriptor until every byte has gone. The system may move fewer bytes
// than asked or be interrupted by a signal; the call is then made again for the rest.
//
//   const Transferred got = ReadFull(fd, buffer);   // got.bytes < buffer.size(): end of the file
//   if (!WriteFullAt(fd, bytes, 0)) { errno says why }
//
// On failure `error` (also left in errno) is the system's reason; a write that moves nothing
// without a reason counts as EIO.

#include <cstddef>
#include <cstdint>
#include <span>
#include <sys/types.h>

namespace varnelio {

struct Transferred {
    std::size_t bytes = 0;
    int error = 0;
    explicit operator bool() const { return error == 0; }
};

Transferred ReadFull(int fd, std::span<std::uint8_t> into);
Transferred ReadFullAt(int fd, std::span<std::uint8_t> into, off_t at);
Transferred WriteFull(int fd, std::span<const std::uint8_t> bytes);
Transferred WriteFullAt(int fd, std::span<const std::uint8_t> bytes, off_t at);

} // namespace varnelio
