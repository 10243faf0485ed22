/*
 * Describes TIFF to the code that handles photo formats: how to recognise a file, measure it and
 * open a reader on it. The description is built once and handed out by reference, so it must stay
 * unchanged and alive for the whole run.
 */
#include "formats/BatchPhotoFormats.h"
#include "formats/FormatErrors.h"
#include "formats/TiffLibrary.h"
#include "formats/TiffReader.h"

namespace varnelio {

namespace {

constexpr std::string_view kExtensions[] = {".tif", ".tiff"};

// "II" or "MM", then 42 (or 43 for BigTIFF) in that byte order.
bool HasTiffSignature(std::span<const std::uint8_t> head) {
    // The size test comes first, so a head shorter than four bytes is refused without being
    // indexed. Little-endian 42 puts its low byte first: 'I', 'I', 42, 0.
    const bool little = head.size() >= 4 && head[0] == 'I' && head[1] == 'I' && head[3] == 0 &&
                        (head[2] == 42 || head[2] == 43);
    const bool big = head.size() >= 4 && head[0] == 'M' && head[1] == 'M' && head[2] == 0 &&
                     (head[3] == 42 || head[3] == 43);
    return little || big;
}

void CheckTiffHead(std::span<const std::uint8_t> head, std::int64_t) {
    if (!HasTiffSignature(head)) {
        throw NotOfFormat("TIFF");
    }
}

void OpenLibraries() {
    // Called only for its effect: the first call loads the library.
    Libtiff();
}

} // namespace

const PhotoFormat& TiffPhotoFormat() {
    static const PhotoFormat format{
        .name = "TIFF",
        .extensions = kExtensions,
        .hasSignature = HasTiffSignature,
        .checkHead = CheckTiffHead,
        .readFrame = ReadTiffFrame,
        .open = [](std::FILE* file, const PhotoReadOptions& options) -> std::unique_ptr<PhotoReader> {
            return std::make_unique<TiffReader>(file, options);
        },
        .carriesExif = true,
        .carriesIccProfile = true,
        .openLibraries = OpenLibraries,
    };
    return format;
}

} // namespace varnelio
