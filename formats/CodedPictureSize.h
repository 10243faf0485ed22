#pragma once
// The size of the pictures a coded stream's own headers announce (HEVC's sequence parameter set,
// AV1's sequence header), before any crop: what its decoder allocates its frames at, whatever the
// file's container states.

#include <cstdint>

namespace varnelio {

struct CodedPictureSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

} // namespace varnelio
