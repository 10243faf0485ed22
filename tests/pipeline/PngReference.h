#pragma once
// Reference renderings stored as PNG files, decoded with libpng to 8-bit red, green, blue, alpha.
//
//   auto ref = ReadPngRgba(dir / "pal8.png");   // std::nullopt when the file cannot be decoded
//   ref->Rgba(x, y)[0]                          // red of the pixel at (x, y), top row first

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace varnelio::test {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // 4 bytes a pixel, rows top first

    const std::uint8_t* Rgba(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    }
};

// Palette, grey and 16-bit images are expanded; 16-bit samples keep their high byte.
std::optional<RgbaImage> ReadPngRgba(const std::filesystem::path& path);

} // namespace varnelio::test
