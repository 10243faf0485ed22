#include "avif/AvifLibrary.h"
#include "formats/AvifReader.h"
#include "formats/BatchPhotoFormats.h"
#include "formats/FormatErrors.h"
#include "formats/HeifLibrary.h"
#include "formats/HeifReader.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>

namespace varnelio {

namespace {

constexpr std::string_view kHeifExtensions[] = {".heic", ".heif", ".hif"};
constexpr std::string_view kAvifExtensions[] = {".avif"};

// An ISO media file ("ftyp" after the box size), as libheif's own check (heif_check_filetype)
// takes one of twelve bytes or more, without opening libheif: a sealed worker sniffs a photo's
// format before it knows which libraries it needs.
bool IsHeif(std::span<const std::uint8_t> head) {
    return head.size() >= 12 && std::memcmp(head.data() + 4, "ftyp", 4) == 0;
}

// Whether the file type box names AV1's brands, as its major brand or a compatible one: an AVIF
// file, rather than a HEIF one, whatever its name.
bool HasAvifBrand(std::span<const std::uint8_t> head) {
    const std::size_t boxSize =
        head.size() >= 4 ? static_cast<std::size_t>(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3]
                         : 0;
    const std::size_t end = std::min(boxSize, head.size());
    for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        if (std::memcmp(head.data() + at, "avif", 4) == 0 || std::memcmp(head.data() + at, "avis", 4) == 0) {
            return true;
        }
    }
    return false;
}

bool HasHeifSignature(std::span<const std::uint8_t> head) {
    return IsHeif(head) && !HasAvifBrand(head);
}

bool HasAvifSignature(std::span<const std::uint8_t> head) {
    return IsHeif(head) && HasAvifBrand(head);
}

// libheif opens its decoders' plugins (libde265, dav1d) when it starts.
void OpenHeifLibraries() {
    Libheif().heif_init(nullptr);
}

void OpenAvifLibraries() {
    Libavif();
    OpenHeifLibraries();
}

} // namespace

const PhotoFormat& HeifPhotoFormat() {
    static const PhotoFormat format{
        .name = "HEIF",
        .extensions = kHeifExtensions,
        .hasSignature = HasHeifSignature,
        .checkHead =
            [](std::span<const std::uint8_t> head, std::int64_t) {
                if (!IsHeif(head)) {
                    throw NotOfFormat("HEIF");
                }
            },
        .readFrame = [](std::FILE* file) { return ReadHeifFrame(file, "HEIF"); },
        .open = [](std::FILE* file, const PhotoReadOptions& options) -> std::unique_ptr<PhotoReader> {
            return std::make_unique<HeifReader>(file, options, "HEIF");
        },
        .carriesExif = true,
        .carriesIccProfile = true,
        .openLibraries = OpenHeifLibraries,
    };
    return format;
}

const PhotoFormat& AvifPhotoFormat() {
    static const PhotoFormat format{
        .name = "AVIF",
        .extensions = kAvifExtensions,
        .hasSignature = HasAvifSignature,
        .checkHead =
            [](std::span<const std::uint8_t> head, std::int64_t) {
                if (!IsHeif(head)) {
                    throw NotOfFormat("AVIF");
                }
            },
        .readFrame = ReadAvifFrame,
        .open = OpenAvif,
        .carriesExif = true,
        .carriesIccProfile = true,
        .openLibraries = OpenAvifLibraries,
    };
    return format;
}

} // namespace varnelio
