/*
 * Describes PNG to the rest of the program as a table of functions: recognising the first bytes,
 * reading the frame, opening a reader and loading libpng ahead of use.
 */
#include "formats/BatchPhotoFormats.h"
#include "formats/FormatErrors.h"
#include "formats/PngLibrary.h"
#include "formats/PngReader.h"

#include <cstring>

namespace varnelio {

namespace {

constexpr std::string_view kExtensions[] = {".png"};
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool HasPngSignature(std::span<const std::uint8_t> head) {
    // The size is tested first, so a head shorter than 8 bytes is simply no match and memcmp stays
    // within it.
    return head.size() >= sizeof kSignature && std::memcmp(head.data(), kSignature, sizeof kSignature) == 0;
}

void CheckPngHead(std::span<const std::uint8_t> head, std::int64_t) {
    if (!HasPngSignature(head)) {
        throw NotOfFormat("PNG");
    }
}

// Called for its side effect: the first call opens libpng, so a failure to open it shows here and
// not at a photo.
void OpenLibraries() {
    Libpng();
}

} // namespace

const PhotoFormat& PngPhotoFormat() {
    static const PhotoFormat format{
        .name = "PNG",
        .extensions = kExtensions,
        .hasSignature = HasPngSignature,
        .checkHead = CheckPngHead,
        .readFrame = ReadPngFrame,
        .open = [](std::FILE* file, const PhotoReadOptions& options) -> std::unique_ptr<PhotoReader> {
            return std::make_unique<PngReader>(file, options);
        },
        .carriesExif = true,
        .carriesIccProfile = true,
        .openLibraries = OpenLibraries,
    };
    return format;
}

} // namespace varnelio
