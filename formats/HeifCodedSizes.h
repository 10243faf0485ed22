#pragma once
// The coded images of a HEIF or AVIF file (HEVC, AV1) checked against the sizes the file states
// for them before any is decoded: libde265 and dav1d allocate their frames at the size their own
// stream announces, so that a 2 KB file stating 64 x 64 pixels whose stream codes 12000 x 12000
// would take gigabytes past every estimate made from the stated size. Each sequence parameter set
// (HEVC), or sequence header and frame header (AV1, whose frames may override
// the sequence's size), in the item's decoder configuration and in its data, must announce no
// more than the stated size (a coding block of padding allowed).
//
//   RequireCodedSizesStated(SpanSource(bytes), ReadHeifItems(bytes), "HEIF");
//
// Errors: "Image HEIF incorrecte : image codée plus grande que sa taille annoncée" (with the
// format's name).

#include "formats/HeifItems.h"
#include "ultrahdr/ByteSource.h"

#include <string_view>

namespace varnelio {

void RequireCodedSizesStated(const ByteSource& file, const HeifItems& items, std::string_view format);

} // namespace varnelio
