// The whole import and export at a small size: the picture loaded by its format (BMP when the
// input starts with "B", JPEG otherwise), flattened, resampled to 50 pixels, encoded, as the
// window does; and the same bytes through the one conversion the batch uses, read from memory.
// Both routes must succeed or fail together and agree to the byte.

#include "fuzz/FuzzCaps.h"
#include "pipeline/JpegDecoder.h"
#include "pipeline/JpegEncoder.h"
#include "pipeline/PhotoConversion.h"
#include "pipeline/PhotoImport.h"
#include "pipeline/WebExport.h"
#include "platform/core/Exceptions.h"
#include "resample/Resample.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::uint8_t> WindowRoute(const std::vector<std::uint8_t>& bytes, bool bmp) {
    using namespace varnelio;
    TPicture picture;
    picture.SetGraphic((*TPicture::FindFileFormat(bmp ? "bmp" : "jpg"))(bytes));
    TBitmap work;
    FlattenPhoto(picture, work);
    if (work.Width() == 0 || work.Height() == 0) {
        throw Exception("vide");
    }
    const TSize size50 = OutputSize(work.Width(), work.Height(), 50);
    TBitmap out;
    out.SetSize(size50.Width, size50.Height);
    ResampleBitmap(work, out, MitchellKernel, 2.0f, ResampleOptions{1});
    return EncodeJpeg(out, 25);
}

std::vector<std::uint8_t> Conversion(std::vector<std::uint8_t> bytes, bool bmp) {
    using namespace varnelio;
    bytes.reserve(1);
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (file == nullptr) {
        std::abort();
    }
    ConversionOptions settings;
    settings.sizes = {50};
    try {
        std::vector<std::uint8_t> web =
            Succeeded(ConvertPhoto(file, bmp ? BmpPhotoFormat() : JpegPhotoFormat(), settings).versions.at(0))
                .bytes;
        std::fclose(file);
        return web;
    } catch (...) {
        std::fclose(file);
        throw;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnelio;
    RegisterPhotoFormats();
    const bool bmp = size > 0 && data[0] == 'B';
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (bmp && fuzz::PeekBmpSize(data, size, &width, &height) && !fuzz::SmallEnough(width, height)) {
        return 0;
    }
    const std::vector<std::uint8_t> bytes(data, data + size);
    try {
        if (!bmp && !bytes.empty()) {
            const JpegHeader header = ReadJpegHeader(bytes);
            if (!fuzz::SmallEnough(header.width, header.height)) {
                return 0;
            }
        }
    } catch (const Exception&) {
    }
    std::vector<std::uint8_t> window;
    bool exported = false;
    try {
        window = WindowRoute(bytes, bmp);
        exported = true;
    } catch (const Exception&) {
    }
    std::vector<std::uint8_t> converted;
    bool streamed = false;
    try {
        converted = Conversion(bytes, bmp);
        streamed = true;
    } catch (const Exception&) {
    }
    if (streamed != exported || (exported && converted != window)) {
        std::abort();
    }
    return 0;
}
