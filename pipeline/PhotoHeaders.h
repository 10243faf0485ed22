#pragma once
// What naming a photo's web versions needs of it before it is converted (a template's
// {largeur}, {hauteur} and {date}): its stored size, and its camera data as the conversion will
// see it, so that the name and the file agree.
//
//   PhotoHeaders headers = ReadPhotoHeaders(file, format);   // the format's own, or a reader's

#include "pipeline/PhotoFormat.h"

#include <cstdio>

namespace varnelio {

// From the file's current position. Where the format has no way of its own, a reader is opened
// (within the conversion's memory limit), and its rows read through when its camera data may
// follow them. The format's errors, EConversionTooLarge.
PhotoHeaders ReadPhotoHeaders(std::FILE* file, const PhotoFormat& format);

} // namespace varnelio
