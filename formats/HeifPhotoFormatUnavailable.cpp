#include "formats/BatchPhotoFormats.h"
#include "formats/FormatErrors.h"

#include <algorithm>
#include <cstring>

namespace varnelio {

namespace {

// A build without libheif and libavif (the Windows one, so far) keeps the rows, so that such a
// photo is recognised by its name or its content and refused with a reason rather than called an
// unknown file.
constexpr std::string_view kHeifExtensions[] = {".heic", ".heif", ".hif"};
constexpr std::string_view kAvifExtensions[] = {".avif"};

// The brands of the file type box ("ftyp" after the box size): the major one, then the compatible
// ones.
bool HasBrand(std::span<const std::uint8_t> head, std::initializer_list<const char*> brands) {
    if (head.size() < 12 || std::memcmp(head.data() + 4, "ftyp", 4) != 0) {
        return false;
    }
    const std::size_t boxSize =
        static_cast<std::size_t>(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
    const std::size_t end = std::min(boxSize, head.size());
    for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        for (const char* brand : brands) {
            if (std::memcmp(head.data() + at, brand, 4) == 0) {
                return true;
            }
        }
    }
    return false;
}

bool IsAvif(std::span<const std::uint8_t> head) {
    return HasBrand(head, {"avif", "avis"});
}

bool IsHeif(std::span<const std::uint8_t> head) {
    return !IsAvif(head) && HasBrand(head, {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs",
                                            "mif1", "msf1", "mif2", "miaf"});
}

[[noreturn]] void Refuse(std::string_view format) {
    throw EUnsupportedPicture(format,
                              "cette version de varnelio-batch pour Windows ne lit pas encore les photos " +
                                  std::string(format));
}

} // namespace

const PhotoFormat& HeifPhotoFormat() {
    static const PhotoFormat format{
        .name = "HEIF",
        .extensions = kHeifExtensions,
        .hasSignature = IsHeif,
        .checkHead = [](std::span<const std::uint8_t>, std::int64_t) { Refuse("HEIF"); },
        .readFrame = [](std::FILE*) -> PhotoFrame { Refuse("HEIF"); },
        .open = [](std::FILE*, const PhotoReadOptions&) -> std::unique_ptr<PhotoReader> { Refuse("HEIF"); },
    };
    return format;
}

const PhotoFormat& AvifPhotoFormat() {
    static const PhotoFormat format{
        .name = "AVIF",
        .extensions = kAvifExtensions,
        .hasSignature = IsAvif,
        .checkHead = [](std::span<const std::uint8_t>, std::int64_t) { Refuse("AVIF"); },
        .readFrame = [](std::FILE*) -> PhotoFrame { Refuse("AVIF"); },
        .open = [](std::FILE*, const PhotoReadOptions&) -> std::unique_ptr<PhotoReader> { Refuse("AVIF"); },
    };
    return format;
}

} // namespace varnelio
