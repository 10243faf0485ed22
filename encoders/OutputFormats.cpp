#include "OutputFormats.h"

#include "WebpCodec.h"

namespace varnelio {

const OutputFormat& WebpOutputFormat() {
    static const OutputFormat format{
        .name = "webp",
        .title = "WebP",
        .extension = ".webp",
        .hasLossless = true,
        .maxSide = kWebpMaxSide,
        .encode = EncodeWebp,
        .decode = DecodeWebp,
        .encoderBytes = WebpEncoderBytes,
    };
    return format;
}

std::span<const OutputFormat* const> BatchOutputFormats() {
    static const OutputFormat* const formats[] = {
        &JpegOutputFormat(),
        &WebpOutputFormat(),
    };
    return formats;
}

const OutputFormat* FindBatchOutputFormat(std::string_view name) {
    for (const OutputFormat* format : BatchOutputFormats()) {
        if (format->name == name) {
            return format;
        }
    }
    return nullptr;
}

std::string BatchOutputFormatNames() {
    const std::span<const OutputFormat* const> formats = BatchOutputFormats();
    std::string names;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        names += (i == 0 ? "" : i + 1 < formats.size() ? ", " : " ou ") + std::string(formats[i]->name);
    }
    return names;
}

} // namespace varnelio
