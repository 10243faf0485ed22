#pragma once
// libavif and the AV1 codecs it links, opened once for the batch's AVIF reader (formats/) and
// writer (encoders/) by the first AVIF photo read or version written or read back, never at
// start-up, with the functions both call.
//
//   Libavif().avifDecoderCreate();   // Exception when it cannot be opened

#include "platform/core/LoadedLibrary.h"

#include <avif/avif.h>

namespace varnelio {

struct AvifLibrary {
    AvifLibrary();

    LoadedLibrary library;
    VARNELIO_LOADED_FUNCTION(library, avifColorPrimariesGetValues)
    VARNELIO_LOADED_FUNCTION(library, avifCropRectConvertCleanApertureBox)
    VARNELIO_LOADED_FUNCTION(library, avifDecoderCreate)
    VARNELIO_LOADED_FUNCTION(library, avifDecoderDestroy)
    VARNELIO_LOADED_FUNCTION(library, avifDecoderNextImage)
    VARNELIO_LOADED_FUNCTION(library, avifDecoderParse)
    VARNELIO_LOADED_FUNCTION(library, avifDecoderReadMemory)
    VARNELIO_LOADED_FUNCTION(library, avifDecoderSetIO)
    VARNELIO_LOADED_FUNCTION(library, avifEncoderCreate)
    VARNELIO_LOADED_FUNCTION(library, avifEncoderDestroy)
    VARNELIO_LOADED_FUNCTION(library, avifEncoderSetCodecSpecificOption)
    VARNELIO_LOADED_FUNCTION(library, avifEncoderWrite)
    VARNELIO_LOADED_FUNCTION(library, avifImageCreate)
    VARNELIO_LOADED_FUNCTION(library, avifImageCreateEmpty)
    VARNELIO_LOADED_FUNCTION(library, avifImageDestroy)
    VARNELIO_LOADED_FUNCTION(library, avifImageRGBToYUV)
    VARNELIO_LOADED_FUNCTION(library, avifImageSetMetadataExif)
    VARNELIO_LOADED_FUNCTION(library, avifImageSetViewRect)
    VARNELIO_LOADED_FUNCTION(library, avifImageYUVToRGB)
    VARNELIO_LOADED_FUNCTION(library, avifRGBImageSetDefaults)
    VARNELIO_LOADED_FUNCTION(library, avifRWDataFree)
    VARNELIO_LOADED_FUNCTION(library, avifResultToString)
};

const AvifLibrary& Libavif();

} // namespace varnelio
