/*
 * Decodes a PNG with libpng into 8-bit red, green, blue, alpha, whatever its stored layout.
 * ReadPngRgba opens the file, creates the libpng structures and releases everything at the end,
 * while Decode does the work that can jump out on an error. Both share one PngRead, so whatever
 * was allocated before a failure is still reachable for the cleanup.
 */
#include "tests/pipeline/PngReference.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <png.h>

namespace varnelio::test {

namespace {

// Everything libpng touches lives here, outside the frame that calls setjmp, and nothing with a
// destructor sits between the jump and its target.
struct PngRead {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep pixels = nullptr;
    png_bytepp rows = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
};

bool Decode(PngRead& r) {
    // libpng reports errors by jumping back here, where setjmp then returns nonzero. Each libpng
    // call below may end this way.
    if (setjmp(png_jmpbuf(r.png))) {
        return false;
    }
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    // Adds an opaque alpha only to images without one; transparency stored in the file was already
    // turned into alpha by png_set_expand.
    png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r.png);
    // Has to follow the transformations, since it makes the row size checked below describe the
    // converted rows and not the stored ones.
    png_read_update_info(r.png, r.info);
    r.width = png_get_image_width(r.png, r.info);
    r.height = png_get_image_height(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != static_cast<std::size_t>(r.width) * 4) {
        return false;
    }
    r.pixels = static_cast<png_bytep>(std::malloc(static_cast<std::size_t>(r.width) * r.height * 4 + 1));
    r.rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * (r.height + 1)));
    if (r.pixels == nullptr || r.rows == nullptr) {
        return false;
    }
    for (png_uint_32 y = 0; y < r.height; ++y) {
        r.rows[y] = r.pixels + static_cast<std::size_t>(y) * r.width * 4;
    }
    png_read_image(r.png, r.rows);
    png_read_end(r.png, nullptr);
    return true;
}

} // namespace

std::optional<RgbaImage> ReadPngRgba(const std::filesystem::path& path) {
    PngRead r;
    r.file = std::fopen(path.string().c_str(), "rb");
    if (r.file == nullptr) {
        return std::nullopt;
    }
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    r.info = r.png != nullptr ? png_create_info_struct(r.png) : nullptr;
    std::optional<RgbaImage> image;
    if (r.info != nullptr && Decode(r)) {
        image = RgbaImage{
            static_cast<int>(r.width), static_cast<int>(r.height),
            std::vector<std::uint8_t>(r.pixels, r.pixels + static_cast<std::size_t>(r.width) * r.height * 4)};
    }
    // Reached after success and failure alike. The pixels were copied into image beforehand, and
    // libpng and free both accept pointers that were never set.
    png_destroy_read_struct(&r.png, r.info != nullptr ? &r.info : nullptr, nullptr);
    std::free(r.pixels);
    std::free(r.rows);
    std::fclose(r.file);
    return image;
}

} // namespace varnelio::test
