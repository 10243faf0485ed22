/*
 * Derives from the option fields, without changing them, the quality, search, box and encoder
 * answers that the rest of the conversion asks for.
 */
#include "pipeline/ConversionOptions.h"

namespace varnelio {

int ConversionOptions::EncoderQuality() const {
    // With maxDistance set, an unstated quality gives 100 and a stated 80 stays 80; a byte budget
    // alone leaves the default 25.
    return photo.maxDistance > 0 && !qualityGiven ? 100 : quality;
}

bool ConversionOptions::SearchesQuality() const {
    return photo.maxBytes > 0 || photo.maxDistance > 0;
}

bool ConversionOptions::HasBox() const {
    for (const WebSize& size : sizes) {
        if (size.IsBox()) {
            return true;
        }
    }
    return false;
}

EncodeOptions ConversionOptions::Encoding(int threads) const {
    EncodeOptions encoding;
    encoding.optimize = photo.optimize;
    encoding.progressive = photo.progressive;
    encoding.lossless = lossless;
    encoding.threads = threads;
    return encoding;
}

} // namespace varnelio
