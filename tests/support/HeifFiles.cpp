/*
 * Makes HEIF and AVIF files for tests with the real encoders. MakeHeif drives libheif and covers
 * depth, alpha, colour profiles and metadata; HeifPhoto feeds it a bitmap. MakeAvif and
 * MakeAvifGrid use libavif for crops, turns, mirrors and tiled pictures, and WithHeifSize rewrites
 * the size stated in a finished file. Encoder errors are thrown as std::runtime_error, so a test
 * never goes on with half a file.
 */
#include "tests/support/HeifFiles.h"

#include <avif/avif.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace varnelio::test {

namespace {

// Turns libheif's returned error structs into exceptions, which lets MakeHeif release its objects
// in one catch block.
void Require(const heif_error& error) {
    if (error.code != heif_error_Ok) {
        throw std::runtime_error(std::string("libheif: ") + error.message);
    }
}

// Writer callback for heif_context_write. The userdata pointer is the vector passed there, and
// each call adds its block at the end, so the file may arrive in several pieces.
heif_error Append(heif_context*, const void* data, size_t size, void* userdata) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(userdata);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

std::vector<std::uint8_t> MakeHeif(const HeifPicture& p) {
    heif_context* context = heif_context_alloc();
    // Declared outside the try and set to null, so the catch block never reads an unset pointer,
    // however early a step fails.
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    std::vector<std::uint8_t> file;
    try {
        Require(heif_context_get_encoder_for_format(
            context, p.avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder));
        Require(heif_encoder_set_lossy_quality(encoder, 92));
        const bool deep = p.depth > 8;
        // Above 8 bits each sample takes two bytes, little-endian; up to 8 bits it takes one.
        // Alpha adds a fourth channel in both cases.
        const heif_chroma chroma =
            deep ? (p.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                 : (p.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
        Require(heif_image_create(p.width, p.height, heif_colorspace_RGB, chroma, &image));
        Require(heif_image_add_plane(image, heif_channel_interleaved, p.width, p.height, p.depth));
        int stride = 0;
        // The stride is libheif's and may exceed the row's own bytes, so plane offsets use it,
        // while the packed samples are indexed by width.
        std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        const int channels = p.alpha ? 4 : 3;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width * channels; ++x) {
                // With width 10 and 3 channels, row 2, x = 5 is sample 2 * 30 + 5 = 65. The
                // samples must therefore number at least width * height * channels.
                const std::uint16_t v = p.samples[static_cast<std::size_t>(y) * p.width * channels + x];
                if (deep) {
                    // memcpy avoids a 16-bit write through a byte pointer; it keeps the machine's
                    // byte order, which has to be little-endian to match the chroma chosen above.
                    std::memcpy(plane + static_cast<std::ptrdiff_t>(y) * stride + 2 * x, &v, 2);
                } else {
                    plane[static_cast<std::ptrdiff_t>(y) * stride + x] = static_cast<std::uint8_t>(v);
                }
            }
        }
        heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
        if (p.nclx) {
            nclx->color_primaries = static_cast<heif_color_primaries>(p.nclx->primaries);
            nclx->transfer_characteristics = static_cast<heif_transfer_characteristics>(p.nclx->transfer);
            nclx->matrix_coefficients = static_cast<heif_matrix_coefficients>(p.nclx->matrix);
            nclx->full_range_flag = 1;
            const heif_error error = heif_image_set_nclx_color_profile(image, nclx);
            if (error.code != heif_error_Ok) {
                // The catch block doesn't know nclx, so it is freed here before Require throws.
                heif_nclx_color_profile_free(nclx);
                Require(error);
            }
        }
        if (!p.iccProfile.empty()) {
            Require(
                heif_image_set_raw_color_profile(image, "prof", p.iccProfile.data(), p.iccProfile.size()));
        }
        heif_encoding_options* options = heif_encoding_options_alloc();
        if (p.nclx) {
            // The options only borrow this pointer, so nclx has to outlive the encoding.
            options->output_nclx_profile = nclx;
            // Left on, this workaround can keep the nclx profile out of the file.
            options->macOS_compatibility_workaround_no_nclx_profile = 0;
        }
        heif_image_handle* handle = nullptr;
        const heif_error encoded = heif_context_encode_image(context, image, encoder, options, &handle);
        heif_encoding_options_free(options);
        heif_nclx_color_profile_free(nclx);
        // Checked only after options and nclx are freed, so a failed encoding doesn't leak them.
        Require(encoded);
        if (!p.exif.empty()) {
            // Metadata is attached to an encoded image, so this needs the handle from the encoding
            // and must precede the write.
            Require(heif_context_add_exif_metadata(context, handle, p.exif.data(),
                                                   static_cast<int>(p.exif.size())));
        }
        // The spaces ensure that at least xmpBytes characters exist; exactly that many are passed
        // on, so a small xmpBytes cuts the element short.
        const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>" + std::string(p.xmpBytes, ' ');
        for (int i = 0; i < p.xmpItems; ++i) {
            Require(heif_context_add_XMP_metadata(context, handle, xmp.data(), static_cast<int>(p.xmpBytes)));
        }
        heif_image_handle_release(handle);
        heif_writer writer{1, Append};
        Require(heif_context_write(context, &writer, &file));
    } catch (...) {
        heif_image_release(image);
        heif_encoder_release(encoder);
        heif_context_free(context);
        throw;
    }
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return file;
}

std::vector<std::uint8_t> HeifPhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>& exif,
                                    const std::vector<std::uint8_t>& iccProfile) {
    HeifPicture p{.width = bitmap.Width(), .height = bitmap.Height()};
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            p.samples.insert(p.samples.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        }
    }
    p.exif = exif;
    p.iccProfile = iccProfile;
    return MakeHeif(p);
}

std::vector<std::uint8_t> MakeAvif(const AvifPicture& p) {
    // One deleter serves both libavif types by overload, and every throw below releases them.
    struct Release {
        void operator()(avifImage* image) const { avifImageDestroy(image); }
        void operator()(avifEncoder* encoder) const { avifEncoderDestroy(encoder); }
    };
    const std::unique_ptr<avifImage, Release> image(
        avifImageCreate(static_cast<std::uint32_t>(p.width), static_cast<std::uint32_t>(p.height), 8,
                        p.subsampled ? AVIF_PIXEL_FORMAT_YUV420 : AVIF_PIXEL_FORMAT_YUV444));
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image.get());
    rgb.format = AVIF_RGB_FORMAT_RGB;
    // The field isn't const, but converting from RGB only reads the pixels.
    rgb.pixels = const_cast<std::uint8_t*>(p.rgb.data());
    rgb.rowBytes = static_cast<std::uint32_t>(p.width * 3);
    if (avifImageRGBToYUV(image.get(), &rgb) != AVIF_RESULT_OK) {
        throw std::runtime_error("libavif: no YUV");
    }
    if (p.cropWidth > 0) {
        const avifCropRect rect{static_cast<std::uint32_t>(p.cropX), static_cast<std::uint32_t>(p.cropY),
                                static_cast<std::uint32_t>(p.cropWidth),
                                static_cast<std::uint32_t>(p.cropHeight)};
        avifDiagnostics diag{};
        // The file stores a crop as fractions around the picture's centre; the conversion fails
        // for a rectangle it can't express that way.
        if (!avifCleanApertureBoxConvertCropRect(&image->clap, &rect, image->width, image->height,
                                                 image->yuvFormat, &diag)) {
            throw std::runtime_error("libavif: no clean aperture");
        }
        image->transformFlags |= AVIF_TRANSFORM_CLAP;
    }
    if (p.quarterTurns != 0) {
        // The flag makes the encoder write the property; the angle counts quarter turns
        // anticlockwise.
        image->transformFlags |= AVIF_TRANSFORM_IROT;
        image->irot.angle = static_cast<std::uint8_t>(p.quarterTurns);
    }
    // 0 is a valid mirror axis, so a negative value stands for no mirroring.
    if (p.mirror >= 0) {
        image->transformFlags |= AVIF_TRANSFORM_IMIR;
        image->imir.mode = static_cast<std::uint8_t>(p.mirror);
    }
    const std::unique_ptr<avifEncoder, Release> encoder(avifEncoderCreate());
    encoder->speed = AVIF_SPEED_FASTEST;
    encoder->minQuantizer = encoder->maxQuantizer = 10;
    avifRWData output = AVIF_DATA_EMPTY;
    if (avifEncoderWrite(encoder.get(), image.get(), &output) != AVIF_RESULT_OK) {
        // avifRWData has no destructor, so the buffer is freed by hand on both paths.
        avifRWDataFree(&output);
        throw std::runtime_error("libavif: not encoded");
    }
    std::vector<std::uint8_t> file(output.data, output.data + output.size);
    avifRWDataFree(&output);
    return file;
}

std::vector<std::uint8_t> MakeAvifGrid(int columns, int rows, int first) {
    struct Release {
        void operator()(avifImage* image) const { avifImageDestroy(image); }
        void operator()(avifEncoder* encoder) const { avifEncoderDestroy(encoder); }
    };
    std::vector<std::unique_ptr<avifImage, Release>> tiles;
    // Bare pointers for the encoder's call; the tiles vector keeps ownership and must outlive it.
    // Growing that vector moves the owners, not the images.
    std::vector<const avifImage*> cells;
    for (int i = 0; i < columns * rows; ++i) {
        tiles.emplace_back(avifImageCreate(64, 64, 8, AVIF_PIXEL_FORMAT_YUV444));
        avifImage& tile = *tiles.back();
        tile.yuvRange = AVIF_RANGE_FULL;
        avifImageAllocatePlanes(&tile, AVIF_PLANES_YUV);
        // With first = 100 the tiles get 100, 140, 180, 220 and then 255, since 260 is cut. Later
        // tiles would all look alike.
        const int brightness = std::min(first + 40 * i, 255);
        for (int plane = 0; plane < 3; ++plane) {
            for (std::uint32_t y = 0; y < tile.height; ++y) {
                // Plane 0 is luma; 128 in the two chroma planes is neutral, which makes each tile
                // a flat grey. Rows are filled singly because rowBytes may exceed the width.
                std::memset(tile.yuvPlanes[plane] + y * tile.yuvRowBytes[plane],
                            plane == 0 ? brightness : 128, tile.width);
            }
        }
        cells.push_back(&tile);
    }
    const std::unique_ptr<avifEncoder, Release> encoder(avifEncoderCreate());
    encoder->speed = AVIF_SPEED_FASTEST;
    avifRWData output = AVIF_DATA_EMPTY;
    // The || skips avifEncoderFinish when adding the grid fails, and either failure ends in the
    // same cleanup.
    if (avifEncoderAddImageGrid(encoder.get(), static_cast<std::uint32_t>(columns),
                                static_cast<std::uint32_t>(rows), cells.data(),
                                AVIF_ADD_IMAGE_FLAG_SINGLE) != AVIF_RESULT_OK ||
        avifEncoderFinish(encoder.get(), &output) != AVIF_RESULT_OK) {
        avifRWDataFree(&output);
        throw std::runtime_error("libavif: no grid");
    }
    std::vector<std::uint8_t> file(output.data, output.data + output.size);
    avifRWDataFree(&output);
    return file;
}

// Overwrites the size in every ispe box, the tiles' boxes of a grid included, and leaves the coded
// picture alone, so the file states a size its data doesn't have.
std::vector<std::uint8_t> WithHeifSize(std::vector<std::uint8_t> heif, std::uint32_t width,
                                       std::uint32_t height) {
    static const char kIspe[] = "ispe";
    int found = 0;
    // Searches for the four letters without the terminating zero and steps past each match.
    for (auto at = heif.begin(); (at = std::search(at, heif.end(), kIspe, kIspe + 4)) != heif.end();
         at += 4) {
        // Type, version with flags, width and height take 4 bytes each, 16 in all; with fewer left
        // the writes would pass the end.
        if (heif.end() - at < 16) {
            break;
        }
        std::uint8_t* size = &*at + 8; // after the version and flags
        for (int i = 0; i < 4; ++i) {
            // Big-endian, highest byte first: 300 becomes 00 00 01 2C.
            size[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
            size[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
        }
        ++found;
    }
    if (found == 0) {
        throw std::runtime_error("no ispe box");
    }
    return heif;
}

} // namespace varnelio::test
