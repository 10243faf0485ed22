#include "formats/BatchPhotoFormats.h"
#include "formats/FormatErrors.h"

#include <cstring>

namespace varnelio {

namespace {

// A build without libjxl (the Windows one, so far) keeps the row, so that such a photo is
// recognised and refused with a reason rather than called an unknown file.
constexpr std::string_view kExtensions[] = {".jxl"};

// A bare codestream (FF 0A) or the container's signature box.
bool HasJxlSignature(std::span<const std::uint8_t> head) {
    static constexpr std::uint8_t kContainer[] = {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    const bool codestream = head.size() >= 2 && head[0] == 0xFF && head[1] == 0x0A;
    const bool container =
        head.size() >= sizeof kContainer && std::memcmp(head.data(), kContainer, sizeof kContainer) == 0;
    return codestream || container;
}

[[noreturn]] void Refuse() {
    throw EUnsupportedPicture("JPEG XL",
                              "cette version de varnelio-batch pour Windows ne lit pas encore les photos "
                              "JPEG XL");
}

} // namespace

const PhotoFormat& JxlPhotoFormat() {
    static const PhotoFormat format{
        .name = "JPEG XL",
        .extensions = kExtensions,
        .hasSignature = HasJxlSignature,
        .checkHead = [](std::span<const std::uint8_t>, std::int64_t) { Refuse(); },
        .readFrame = [](std::FILE*) -> PhotoFrame { Refuse(); },
        .open = [](std::FILE*, const PhotoReadOptions&) -> std::unique_ptr<PhotoReader> { Refuse(); },
    };
    return format;
}

} // namespace varnelio
