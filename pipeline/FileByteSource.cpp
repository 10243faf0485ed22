/*
 * Reads ranges of an open stream it does not close, with offset 0 at `start` and the size fixed at
 * construction.
 */
#include "pipeline/FileByteSource.h"

#include "platform/core/FileStreams.h"

namespace varnelio {

FileByteSource::FileByteSource(std::FILE* file, std::int64_t start) : file_(file), start_(start) {
    const std::int64_t size = StreamSize(file);
    size_ = size > start ? static_cast<std::uint64_t>(size - start) : 0;
}

bool FileByteSource::Read(std::uint64_t offset, std::span<std::uint8_t> into) const {
    // Compared by subtraction because offset plus length could wrap: with 100 bytes, reading 10 at
    // 95 fails since 10 > 5.
    if (offset > size_ || into.size() > size_ - offset) {
        return false;
    }
    if (::fseeko(file_, static_cast<off_t>(start_ + static_cast<std::int64_t>(offset)), SEEK_SET) != 0) {
        return false;
    }
    return std::fread(into.data(), 1, into.size(), file_) == into.size();
}

} // namespace varnelio
