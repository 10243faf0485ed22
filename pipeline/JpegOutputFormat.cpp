#include "ConversionMemory.h"
#include "JpegDecoder.h"
#include "JpegEncoder.h"
#include "OutputFormat.h"

namespace varnelio {

const OutputFormat& JpegOutputFormat() {
    static const OutputFormat format{
        .name = "jpeg",
        .title = "JPEG",
        .extension = ".jpg",
        .lowestQuality = 1,
        .encode = EncodeJpeg,
        .decode = DecodeJpeg,
        .encoderBytes = [](TSize picture, const EncodeOptions&) { return JpegEncodedBytes(picture); },
    };
    return format;
}

} // namespace varnelio
