// The whole import and export at a small size: the picture loaded by its format (BMP when the
// input starts with "B", JPEG otherwise), flattened, resampled to 50 pixels, encoded. For JPEG
// the row-by-row conversion must give the same bytes as the picture classes' route.

#include "Exceptions.h"
#include "FuzzCaps.h"
#include "JpegDecoder.h"
#include "JpegEncoder.h"
#include "PhotoImport.h"
#include "Resample.h"
#include "StreamingExport.h"
#include "WebExport.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnelio;
    RegisterPhotoFormats();
    const bool bmp = size > 0 && data[0] == 'B';
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (bmp && fuzz::PeekBmpSize(data, size, &width, &height) && !fuzz::SmallEnough(width, height)) {
        return 0;
    }
    std::vector<std::uint8_t> bytes(data, data + size);
    std::vector<std::uint8_t> web;
    bool exported = false;
    try {
        TPicture picture;
        if (!bmp && !bytes.empty()) {
            const JpegHeader header = ReadJpegHeader(bytes);
            if (!fuzz::SmallEnough(header.width, header.height)) {
                return 0;
            }
        }
        picture.SetGraphic((*TPicture::FindFileFormat(bmp ? "bmp" : "jpg"))(bytes));
        TBitmap work;
        FlattenPhoto(picture, work);
        if (work.Width() > 0 && work.Height() > 0) {
            const TSize size50 = OutputSize(work.Width(), work.Height(), 50);
            TBitmap out;
            out.SetSize(size50.Width, size50.Height);
            ResampleBitmap(work, out, MitchellKernel, 2.0f, ResampleOptions{1});
            web = EncodeJpeg(out, 25);
            exported = true;
        }
    } catch (const Exception&) {
    }
    if (!bmp) {
        bool streamed = false;
        std::vector<std::uint8_t> stream;
        try {
            stream = ConvertJpegStreaming(bytes, 50, 25, *FindKernel("Mitchell"), 1).jpeg;
            streamed = true;
        } catch (const Exception&) {
        }
        // Both routes succeed or fail together, and agree to the byte.
        if (streamed != exported || (exported && stream != web)) {
            std::abort();
        }
    }
    return 0;
}
