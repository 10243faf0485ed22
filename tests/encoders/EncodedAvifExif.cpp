/*
 * Reads the camera data of an AVIF file through libavif, from the headers alone; a file that
 * libavif refuses gives an empty result.
 */
#include "tests/encoders/EncodedExif.h"

#include <avif/avif.h>
#include <memory>

namespace varnelio::test {

std::vector<std::uint8_t> AvifExifPayload(const std::vector<std::uint8_t>& avif) {
    const std::unique_ptr<avifDecoder, void (*)(avifDecoder*)> decoder(avifDecoderCreate(),
                                                                       avifDecoderDestroy);
    if (avifDecoderSetIOMemory(decoder.get(), avif.data(), avif.size()) != AVIF_RESULT_OK ||
        avifDecoderParse(decoder.get()) != AVIF_RESULT_OK) {
        return {};
    }
    const avifRWData& exif = decoder->image->exif;
    // Copied, as the decoder frees its own bytes on return.
    return {exif.data, exif.data + exif.size};
}

} // namespace varnelio::test
