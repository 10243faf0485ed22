#pragma once
// The photo formats the batch reads: one row each (PhotoFormat.h), found by the file's extension.
// The walk, the plan, the memory estimate, the conversion and the help all read this table, so a
// new format is one row here and its reader beside it. The window keeps its own picture table
// (JPEG and BMP).
//
//   const PhotoFormat* format = FindBatchPhotoFormat("plage.JPG");   // JPEG's row; null: not a photo

#include "pipeline/PhotoFormat.h"

#include <span>
#include <string>
#include <string_view>

namespace varnelio {

std::span<const PhotoFormat* const> BatchPhotoFormats();

// The row whose extensions hold the path's extension (any case), or null.
const PhotoFormat* FindBatchPhotoFormat(std::string_view path);

// "JPEG (.jpg, .jpeg), BMP (.bmp), ...": the formats' names and extensions, for the help.
std::string BatchPhotoFormatNames();

// The rows of the formats beyond the window's, each over its own library.
const PhotoFormat& PngPhotoFormat();
const PhotoFormat& WebpPhotoFormat();
const PhotoFormat& TiffPhotoFormat();
const PhotoFormat& HeifPhotoFormat();
const PhotoFormat& AvifPhotoFormat();
const PhotoFormat& JxlPhotoFormat();

} // namespace varnelio
