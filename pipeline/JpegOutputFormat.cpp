#include "ConversionMemory.h"
#include "JpegEncoder.h"
#include "OutputFormat.h"

namespace varnelio {

const OutputFormat& JpegOutputFormat() {
    static const OutputFormat format{
        .name = "jpeg",
        .extension = ".jpg",
        .encode = EncodeJpeg,
        .encoderBytes = JpegEncodedBytes,
    };
    return format;
}

} // namespace varnelio
