#pragma once
// libavif's reader (avifIO) over a file's bytes read where they lie (ByteSource.h): libavif reads
// the boxes and the items' data it needs, not the whole file.
//
//   Libavif().avifDecoderSetIO(decoder, NewAvifSourceIO(source));   // the decoder frees it

#include "ultrahdr/ByteSource.h"

#include <avif/avif.h>

namespace varnelio {

// `source` must outlive the decoder given it.
avifIO* NewAvifSourceIO(const ByteSource& source);

} // namespace varnelio
