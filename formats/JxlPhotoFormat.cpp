/*
 * Describes JPEG XL to the program as one PhotoFormat row: how to recognise such a file, refuse
 * others, read its frame and open a reader. HasJxlSignature serves both as the row's signature
 * test and, through CheckJxlHead, as the check that throws.
 */
#include "formats/BatchPhotoFormats.h"
#include "formats/FormatErrors.h"
#include "formats/JxlReader.h"
#include "jxl/JxlLibrary.h"

#include <cstring>

namespace varnelio {

namespace {

constexpr std::string_view kExtensions[] = {".jxl"};

// A bare codestream (FF 0A) or the container's signature box.
bool HasJxlSignature(std::span<const std::uint8_t> head) {
    // The leading 0, 0, 0, 12 is the box's own big-endian length: 4 bytes of size, 4 of type, 4 of
    // content.
    static constexpr std::uint8_t kContainer[] = {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    const bool codestream = head.size() >= 2 && head[0] == 0xFF && head[1] == 0x0A;
    // The length is tested first, so memcmp never reads past a short head.
    const bool container =
        head.size() >= sizeof kContainer && std::memcmp(head.data(), kContainer, sizeof kContainer) == 0;
    return codestream || container;
}

void CheckJxlHead(std::span<const std::uint8_t> head, std::int64_t) {
    if (!HasJxlSignature(head)) {
        throw NotOfFormat("JPEG XL");
    }
}

void OpenLibraries() {
    Libjxl();
}

} // namespace

const PhotoFormat& JxlPhotoFormat() {
    // Built once, at the first call; the returned reference stays valid until the program exits.
    static const PhotoFormat format{
        .name = "JPEG XL",
        .extensions = kExtensions,
        .hasSignature = HasJxlSignature,
        .checkHead = CheckJxlHead,
        .readFrame = ReadJxlFrame,
        .open = [](std::FILE* file, const PhotoReadOptions& options) -> std::unique_ptr<PhotoReader> {
            return std::make_unique<JxlReader>(file, options);
        },
        .carriesExif = true,
        .carriesIccProfile = true,
        .openLibraries = OpenLibraries,
    };
    return format;
}

} // namespace varnelio
