// The floor of a photo's conversion in the formats beyond JPEG and BMP: the file decoded by its own
// library with nothing else done, the pixels thrown away, as bench/compare times it beside
// varnelio-batch on the same photo. The format comes from the extension:
//
//   varnelio_format_floor FILE   (.png: libpng row by row; .webp: libwebp whole; .tif/.tiff: libtiff
//                                 a strip at a time as RGBA; .heic/.heif/.hif: libheif whole; .avif:
//                                 libavif with dav1d on every processor, into RGB by libavif)
//
// Exit status 1 when the library refuses the file.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <avif/avif.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file, so the callers
// have no separate error path and leave the refusal to the decoding library.
std::vector<std::uint8_t> ReadAll(const char* path) {
    std::vector<std::uint8_t> bytes;
    if (std::FILE* file = std::fopen(path, "rb")) {
        std::uint8_t buffer[1 << 16];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        std::fclose(file);
    }
    return bytes;
}

bool Png(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    // With no error handlers passed in, libpng uses its own: it prints the message and jumps back
    // to the setjmp below.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool done = false;
    // An error in the block returns here with a non-zero value, so the block is left and the
    // release calls after it run. The flag is set after the last libpng call in the block, so it
    // is still false after such a jump.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        // Palettes, low-bit greys and transparency are expanded and 16-bit samples cut to 8. These
        // requests, and the interlace one, must come before png_read_update_info, which makes
        // png_get_rowbytes report the converted row.
        png_set_expand(png);
        png_set_strip_16(png);
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        // An interlaced file comes in several passes, each filling in pixels among those of the
        // earlier ones, so the whole picture must be kept; otherwise one row is reused. For 1000
        // by 800 in 8-bit RGB that is 2,400,000 bytes against 3,000.
        std::vector<std::uint8_t> rows(png_get_rowbytes(png, info) * (passes > 1 ? height : 1));
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < height; ++y) {
                png_read_row(png, rows.data() + (passes > 1 ? y * png_get_rowbytes(png, info) : 0), nullptr);
            }
        }
        done = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return done;
}

bool Webp(const char* path) {
    const std::vector<std::uint8_t> bytes = ReadAll(path);
    int width = 0;
    int height = 0;
    // The library allocates the pixels itself, so they go back through WebPFree, which accepts the
    // null returned for a refused file.
    std::uint8_t* pixels = WebPDecodeRGB(bytes.data(), bytes.size(), &width, &height);
    WebPFree(pixels);
    return pixels != nullptr;
}

bool Tiff(const char* path) {
    TIFF* tiff = TIFFOpen(path, "r");
    if (tiff == nullptr) {
        return false;
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rows = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    // A tiled file has no strips, so the height of a tile becomes the height of a band.
    if (TIFFIsTiled(tiff)) {
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
    }
    // A file without the strip tag gets a huge default, which the clamp brings down to the
    // picture's height, making a single band. The lower bound of 1 keeps the loop below advancing,
    // and the inner max keeps the bounds in order for a height of 0.
    rows = std::clamp<std::uint32_t>(rows, 1, std::max<std::uint32_t>(height, 1));
    TIFFRGBAImage image;
    char reason[1024];
    bool done = TIFFRGBAImageBegin(&image, tiff, 1, reason) != 0;
    if (done) {
        // Asking for the orientation the file already has keeps libtiff from flipping the rows,
        // which would add work to the time measured.
        image.req_orientation = image.orientation;
        std::vector<std::uint32_t> band(static_cast<std::size_t>(width) * rows);
        for (std::uint32_t y = 0; done && y < height; y += rows) {
            image.row_offset = static_cast<int>(y);
            // The last band may be shorter: with 1000 rows in bands of 64, the sixteenth starts at
            // 960 and asks for 40.
            done = TIFFRGBAImageGet(&image, band.data(), width, std::min(rows, height - y)) != 0;
        }
        TIFFRGBAImageEnd(&image);
    }
    TIFFClose(tiff);
    return done;
}

bool Heif(const char* path) {
    const std::vector<std::uint8_t> bytes = ReadAll(path);
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    // The chain stops at the first failure, leaving the later pointers null, which the release
    // functions accept. The context reads straight from the vector without a copy, so the bytes
    // must outlive it; they do, as the context is freed before the function returns.
    const bool done =
        heif_context_read_from_memory_without_copy(context, bytes.data(), bytes.size(), nullptr).code ==
            heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code ==
            heif_error_Ok;
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return done;
}

bool Avif(const char* path) {
    const std::vector<std::uint8_t> bytes = ReadAll(path);
    avifDecoder* decoder = avifDecoderCreate();
    decoder->codecChoice = AVIF_CODEC_CHOICE_DAV1D;
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1.
    decoder->maxThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    avifImage* image = avifImageCreateEmpty();
    bool done = avifDecoderReadMemory(decoder, image, bytes.data(), bytes.size()) == AVIF_RESULT_OK;
    if (done) {
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, image);
        // The defaults take the depth of the image, and above 8 bits each sample would need two
        // bytes. The buffer size and the row length below count three bytes a pixel, which holds
        // at a depth of 8.
        rgb.depth = 8;
        rgb.format = AVIF_RGB_FORMAT_BGR;
        // Starting the product in size_t keeps it from wrapping at 32 bits: 30000 by 50000 pixels
        // need 4,500,000,000 bytes, more than 32 bits can count.
        std::vector<std::uint8_t> pixels(std::size_t{image->width} * image->height * 3);
        rgb.pixels = pixels.data();
        rgb.rowBytes = image->width * 3;
        done = avifImageYUVToRGB(image, &rgb) == AVIF_RESULT_OK;
    }
    avifImageDestroy(image);
    avifDecoderDestroy(decoder);
    return done;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: varnelio_format_floor FILE\n");
        return 2;
    }
    std::string extension = argv[1];
    // Without a dot, rfind returns npos, and the min turns it into the length, so substr gives an
    // empty string instead of throwing. Such a path matches no branch below and exits with 1, as
    // an unlisted extension does.
    extension = extension.substr(std::min(extension.size(), extension.rfind('.')));
    // The lambda takes unsigned char because tolower is undefined for negative values, which
    // accented bytes can be in a plain char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    bool done = false;
    if (extension == ".png") {
        done = Png(argv[1]);
    } else if (extension == ".webp") {
        done = Webp(argv[1]);
    } else if (extension == ".tif" || extension == ".tiff") {
        done = Tiff(argv[1]);
    } else if (extension == ".heic" || extension == ".heif" || extension == ".hif") {
        done = Heif(argv[1]);
    } else if (extension == ".avif") {
        done = Avif(argv[1]);
    }
    return done ? 0 : 1;
}
