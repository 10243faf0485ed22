#pragma once
// Whether a camera data block can be handed to libexif without it growing out of proportion.
// libexif copies the data of every entry of every directory it reaches: a small block whose
// entries claim the same bytes again and again, or whose directories are reached more than once
// (one directory serving as IFD0, Exif, GPS and Interop, or pointing back at another), would make
// it copy hundreds of megabytes. Real camera data never does either: the data of its entries lies
// side by side within the block.
//
//   if (CheckExifStructure(tiff) != ExifStructure::Sound) { /* drop it */ }
//
// `tiff` is the block after "Exif\0\0": the byte order, 42, then the directories. Entries and
// directories that lie outside the block are left out, as libexif leaves them.

#include <cstdint>
#include <span>

namespace varnelio {

enum class ExifStructure {
    Sound,
    ClaimsTooMuch,     // the entries' data together would be larger than the block
    DirectoriesRepeat, // a directory is reached twice
};

ExifStructure CheckExifStructure(std::span<const std::uint8_t> tiff);

} // namespace varnelio
