/*
 * Describes WebP to the code that handles photo formats: a table of constants and functions, built
 * on the first call and shared afterwards. Recognition looks at the leading bytes alone, while
 * sizing and decoding are passed on to ReadWebpFrame and WebpReader.
 */
#include "formats/BatchPhotoFormats.h"
#include "formats/FormatErrors.h"
#include "formats/WebpDemuxLibrary.h"
#include "formats/WebpReader.h"
#include "webp/WebpLibrary.h"

#include <cstring>

namespace varnelio {

namespace {

constexpr std::string_view kExtensions[] = {".webp"};

// "RIFF", the size, "WEBP".
bool HasWebpSignature(std::span<const std::uint8_t> head) {
    // The length test comes first so that neither comparison reads past a short head. Bytes 4 to
    // 7, the size, are not compared.
    return head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
           std::memcmp(head.data() + 8, "WEBP", 4) == 0;
}

void CheckWebpHead(std::span<const std::uint8_t> head, std::int64_t) {
    if (!HasWebpSignature(head)) {
        throw NotOfFormat("WebP");
    }
}

void OpenLibraries() {
    // Called only for their effect of loading on first use; the returned references are dropped.
    Libwebp();
    Libwebpdemux();
}

} // namespace

const PhotoFormat& WebpPhotoFormat() {
    static const PhotoFormat format{
        .name = "WebP",
        .extensions = kExtensions,
        .hasSignature = HasWebpSignature,
        .checkHead = CheckWebpHead,
        .readFrame = ReadWebpFrame,
        .open = [](std::FILE* file, const PhotoReadOptions& options) -> std::unique_ptr<PhotoReader> {
            return std::make_unique<WebpReader>(file, options);
        },
        .carriesExif = true,
        .carriesIccProfile = true,
        .openLibraries = OpenLibraries,
    };
    return format;
}

} // namespace varnelio
