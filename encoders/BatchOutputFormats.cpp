/*
 * Gathers the output formats a batch can write into one list, each described by its name, limits,
 * measured distances and codec functions. Lookup by name and the list of names for messages both
 * walk BatchOutputFormats, so a format added there becomes findable and is named without further
 * change. The descriptions are built at first use and live until the program ends, so pointers to
 * them can be kept.
 */
#include "encoders/BatchOutputFormats.h"

#include "encoders/AvifCodec.h"
#include "encoders/JxlCodec.h"
#include "encoders/WebpCodec.h"

namespace varnelio {

namespace {

// Measured every 5 from 30 to 95; below 30 and at 100, JPEG's older figures scaled to meet them.
constexpr QualityDistance kWebpDistances[] = {{0, 16.9},   {10, 6.43},  {25, 3.27},  {30, 2.94}, {35, 2.76},
                                              {40, 2.55},  {45, 2.41},  {50, 2.28},  {55, 2.14}, {60, 2.04},
                                              {65, 1.91},  {70, 1.81},  {75, 1.71},  {80, 1.43}, {85, 1.19},
                                              {90, 0.921}, {95, 0.694}, {100, 0.488}};
// Measured at every quality listed.
constexpr QualityDistance kAvifDistances[] = {{0, 13.4},  {10, 5.3},   {25, 2.82},  {30, 2.56}, {35, 2.42},
                                              {40, 2.2},  {45, 2.1},   {50, 1.9},   {55, 1.75}, {60, 1.61},
                                              {65, 1.54}, {70, 1.41},  {75, 1.34},  {80, 1.22}, {85, 1.05},
                                              {90, 0.93}, {95, 0.734}, {100, 0.467}};

// Measured at every quality listed.
constexpr QualityDistance kJxlDistances[] = {{0, 7.23},   {10, 4.43},  {25, 2.74},  {30, 2.61}, {35, 2.49},
                                             {40, 2.38},  {45, 2.25},  {50, 2.12},  {55, 1.96}, {60, 1.81},
                                             {65, 1.66},  {70, 1.51},  {75, 1.34},  {80, 1.15}, {85, 0.95},
                                             {90, 0.732}, {95, 0.487}, {100, 0.165}};

} // namespace

// Every call returns the same object, and C++ makes its first construction happen once even
// between threads. The designated initialisers must keep the order in which OutputFormat declares
// its members.
const OutputFormat& WebpOutputFormat() {
    static const OutputFormat format{
        .name = "webp",
        .title = "WebP",
        .extension = ".webp",
        .hasLossless = true,
        .maxSide = kWebpMaxSide,
        .typicalDistances = kWebpDistances,
        .encode = EncodeWebp,
        .decode = DecodeWebp,
        .encoderBytes = WebpEncoderBytes,
        .openLibraries = OpenWebpCodecLibraries,
    };
    return format;
}

// hasLossless, maxSide and lowestQuality are not given here and keep OutputFormat's defaults.
// Quality 100 does reach quantiser 0, but the picture still goes through 4:2:0 planes, which lose
// colour detail.
const OutputFormat& AvifOutputFormat() {
    static const OutputFormat format{
        .name = "avif",
        .title = "AVIF",
        .extension = ".avif",
        .typicalDistances = kAvifDistances,
        .encode = EncodeAvif,
        .decode = DecodeAvif,
        .encoderBytes = AvifEncoderBytes,
        .openLibraries = OpenAvifCodecLibraries,
    };
    return format;
}

const OutputFormat& JxlOutputFormat() {
    static const OutputFormat format{
        .name = "jxl",
        .title = "JPEG XL",
        .extension = ".jxl",
        .hasLossless = true,
        .lowestQuality = 4, // libjxl's largest distance, 25
        .typicalDistances = kJxlDistances,
        .encode = EncodeJxl,
        .decode = DecodeJxl,
        .encoderBytes = JxlEncoderBytes,
        .openLibraries = OpenJxlCodecLibraries,
    };
    return format;
}

// The array is static because the returned span only points at it. Its order is the order in which
// names are listed.
std::span<const OutputFormat* const> BatchOutputFormats() {
    static const OutputFormat* const formats[] = {
        &JpegOutputFormat(),
        &WebpOutputFormat(),
        &AvifOutputFormat(),
        &JxlOutputFormat(),
    };
    return formats;
}

// The match is exact, case included: "avif" is found, "AVIF" and ".avif" are not. An unknown name
// gives nullptr, which the caller must test before use.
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
        // The first name gets no separator, the last " ou " and those between a comma: with four
        // formats, i = 1 and 2 give ", " and i = 3 gives " ou ", so the text ends in "webp, avif
        // ou jxl". A list of two would have " ou " alone.
        names += (i == 0 ? "" : i + 1 < formats.size() ? ", " : " ou ") + std::string(formats[i]->name);
    }
    return names;
}

} // namespace varnelio
