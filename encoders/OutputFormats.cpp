/*
 * Holds the table of formats the batch can write and looks rows up by name. Each row ties a name
 * and extension to its codec's functions, so callers can encode without knowing the codec. Rows
 * are function statics, so the pointers handed out stay valid while the program runs.
 */
#include "OutputFormats.h"

#include "AvifCodec.h"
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

const OutputFormat& AvifOutputFormat() {
    static const OutputFormat format{
        .name = "avif",
        .title = "AVIF",
        .extension = ".avif",
        .encode = EncodeAvif,
        .decode = DecodeAvif,
        .encoderBytes = AvifEncoderBytes,
    };
    return format;
}

std::span<const OutputFormat* const> BatchOutputFormats() {
    // The order here is also the order of the names in messages.
    static const OutputFormat* const formats[] = {
        &JpegOutputFormat(),
        &WebpOutputFormat(),
        &AvifOutputFormat(),
    };
    return formats;
}

// The match is exact, case included.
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
        // With three rows, the second name is preceded by a comma and the third by "ou".
        names += (i == 0 ? "" : i + 1 < formats.size() ? ", " : " ou ") + std::string(formats[i]->name);
    }
    return names;
}

} // namespace varnelio
