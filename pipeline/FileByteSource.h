#pragma once
// An open file's bytes read where they lie (ByteSource.h), counted from a position in it, for a
// container's reader that takes a few of them. The file's position is left anywhere.
//
//   const FileByteSource source(file, std::ftell(file));
//   UltraHdrReading hdr = ReadUltraHdr(source);

#include "ultrahdr/ByteSource.h"

#include <cstdio>

namespace varnelio {

class FileByteSource final : public ByteSource {
public:
    FileByteSource(std::FILE* file, std::int64_t start);
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, std::span<std::uint8_t> into) const override;

private:
    std::FILE* file_;
    std::int64_t start_;
    std::uint64_t size_ = 0;
};

} // namespace varnelio
