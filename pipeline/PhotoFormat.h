#pragma once
// One row of a table of photo formats: how to recognise a file of the format, how much reading it
// costs, and its reader. The batch's table (formats/BatchPhotoFormats.h) holds every format it reads;
// the JPEG and BMP rows live here, beside their decoders.
//
//   const PhotoFormat& jpeg = JpegPhotoFormat();
//   jpeg.checkHead(head, fileSize);                       // refuses a file that is not a JPEG
//   const PhotoFormat* format = FindPhotoFormatOfContent(formats, head, "photo.png");   // JPEG's row
//   std::unique_ptr<PhotoReader> reader = jpeg.open(file, options);

#include "pipeline/PhotoReader.h"
#include "platform/core/Exceptions.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string_view>

namespace varnelio {

// What naming a photo's web versions needs of it before it is converted.
struct PhotoHeaders {
    TSize stored;
    PhotoMetadata metadata; // the camera data and the colour profile, as a reader keeping them has them
};

// How many first bytes of a file checkHead is given (fewer for a shorter file).
inline constexpr std::size_t kPhotoHeadBytes = 64;

struct PhotoFormat {
    std::string_view name;                        // as the help names it: "JPEG"
    std::span<const std::string_view> extensions; // lower case, with the dot: ".jpg"
    // Whether the first bytes are the format's signature: how a file is told to be of the format
    // whatever its name says.
    bool (*hasSignature)(std::span<const std::uint8_t> head);
    // Throws the format's own error for a file that is not of the format (or that is too large to
    // read whole), from its first bytes and its size.
    void (*checkHead)(std::span<const std::uint8_t> head, std::int64_t fileSize);
    // The stored size and the reader's memory, from the headers alone (the file is read from its
    // start); throws what the reader would.
    PhotoFrame (*readFrame)(std::FILE* file);
    // A reader whose headers are read and checked; the file stays open for its life.
    std::unique_ptr<PhotoReader> (*open)(std::FILE* file, const PhotoReadOptions& options);
    // What the format can carry for the photo options.
    bool carriesExif = false;
    bool carriesIccProfile = false;
    // The stored size and the metadata a reader keeping it has, from the headers alone, where the
    // format has them before its picture and a way cheaper than a reader's; null: ReadPhotoHeaders
    // opens a reader (PhotoHeaders.h).
    PhotoHeaders (*readHeaders)(std::FILE* file) = nullptr;
    // Opens every library reading the format takes, for a process that will open no file
    // afterwards (a sealed conversion worker); null: it takes none beyond the program's own. Throws
    // when one cannot be opened.
    void (*openLibraries)() = nullptr;
};

const PhotoFormat& JpegPhotoFormat();
const PhotoFormat& BmpPhotoFormat();

// A file that is not of the format is refused on its first bytes (checkHead, from the file's
// current position), before a reader starts on it.
void CheckPhotoHead(std::FILE* file, const PhotoFormat& format);

// Whether the path's extension (any case) is one of the format's.
bool HasExtensionOf(std::string_view path, const PhotoFormat& format);

// The row of the table whose extensions hold the path's extension (any case), or null.
const PhotoFormat* FindPhotoFormat(std::span<const PhotoFormat* const> formats, std::string_view path);

// The row whose signature the file's first bytes have: the one its extension names when the
// content agrees, else the first in the table's order; null when no row's signature is there.
const PhotoFormat* FindPhotoFormatOfContent(std::span<const PhotoFormat* const> formats,
                                            std::span<const std::uint8_t> head, std::string_view path);

// What a file that is of none of the formats is told: that it is no photo, and which formats are
// read ("JPEG, BMP ou PNG").
EInvalidGraphic NotAPhoto(std::span<const PhotoFormat* const> formats, bool empty);

} // namespace varnelio
