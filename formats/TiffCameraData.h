#pragma once
// The camera data of a TIFF photo, which keeps it in the file's own directories, as the block a
// JPEG's APP1 segment holds ("Exif\0\0" then a TIFF structure): the first directory's descriptive
// tags (orientation, make, model, dates, author, resolution) and its EXIF directory, copied with
// their values and laid out anew by libexif, so that --auto-orient and --keep-exif work as for a
// JPEG.
//
//   metadata.exif = TiffCameraData(file);   // empty when the file has none of those tags
//
// The file is outside input: offsets and counts are checked against its size, and the block stays
// within one JPEG segment. Unreadable data gives an empty block, never an error.

#include <cstdint>
#include <cstdio>
#include <vector>

namespace varnelio {

std::vector<std::uint8_t> TiffCameraData(std::FILE* file);

} // namespace varnelio
