#pragma once
// An open photo file's bytes read where they lie (ByteSource.h) from several threads at once, as
// libheif reads a grid's tiles: by their place (pread) on the file's descriptor, never moving a
// position two threads would share; a stream without one (in memory) is read under a lock.
//
//   const SharedFileBytes bytes(file);
//   HeifSourceReader reader(bytes);

#include "pipeline/FileByteSource.h"

#include <cstdio>
#include <mutex>

namespace varnelio {

class SharedFileBytes final : public ByteSource {
public:
    // `file` must outlive it.
    explicit SharedFileBytes(std::FILE* file);
    std::uint64_t Size() const override { return stream_.Size(); }
    bool Read(std::uint64_t offset, std::span<std::uint8_t> into) const override;

private:
    int descriptor_;
    FileByteSource stream_;
    mutable std::mutex streamLock_;
};

} // namespace varnelio
