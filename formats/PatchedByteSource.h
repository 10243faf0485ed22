#pragma once
// A file's bytes as read, with some of them changed on the way (HeifMetadataItems.h): the
// libraries see the file so, and nothing of it is copied.
//
//   PatchedByteSource seen(file);
//   seen.Apply(metadata.forLibavif);
//   seen.Read(at, into);

#include "formats/HeifMetadataItems.h"
#include "ultrahdr/ByteSource.h"

#include <span>
#include <vector>

namespace varnelio {

class PatchedByteSource final : public ByteSource {
public:
    // `file` must outlive it.
    explicit PatchedByteSource(const ByteSource& file) : file_(file) {}
    std::uint64_t Size() const override { return file_.Size(); }
    bool Read(std::uint64_t offset, std::span<std::uint8_t> into) const override;
    // Later patches are laid over earlier ones.
    void Apply(std::span<const BytePatch> patches);

private:
    const ByteSource& file_;
    std::vector<BytePatch> patches_;
};

} // namespace varnelio
