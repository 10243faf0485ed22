#pragma once
// A photo read through a row of the format table from bytes in memory, as the conversion reads it:
// its first bytes checked, every row read, the reader finished.
//
//   ReadBack picture = ReadThrough(PngPhotoFormat(), MakePng(p));
//   EXPECT_EQ(picture.Bgr(0, 0), (Bgr{0, 0, 255}));

#include "pipeline/PhotoFormat.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace varnelio::test {

using Bgr = std::array<std::uint8_t, 3>;

struct ReadBack {
    TSize stored;
    TSize rows;
    std::vector<std::uint8_t> pixels; // blue, green, red, rows top first
    PhotoMetadata metadata;

    Bgr At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * rows.Width + x) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

ReadBack ReadThrough(const PhotoFormat& format, std::vector<std::uint8_t> bytes,
                     const PhotoReadOptions& options = {});
// The same from an open file.
ReadBack ReadThrough(const PhotoFormat& format, std::FILE* file, const PhotoReadOptions& options = {});

// The message of the exception reading throws, or "" when it reads.
std::string ReadFailure(const PhotoFormat& format, std::vector<std::uint8_t> bytes,
                        const PhotoReadOptions& options = {});

// The same with the library's own words beside it.
struct ReadRefusal {
    std::string message;
    std::string libraryReason;
};
ReadRefusal ReadRefused(const PhotoFormat& format, std::vector<std::uint8_t> bytes);

} // namespace varnelio::test
