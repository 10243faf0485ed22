/*
 * Turns the settings of a whole run into those of one photo's conversion, copied one by one: an
 * option added to them has to be copied here too.
 */
#include "JobSettings.h"

namespace varnelio {

ConversionSettings JobConversionSettings(const JobSettings& settings, int threads) {
    ConversionSettings conversion;
    conversion.longSides = settings.longSides;
    conversion.quality = settings.quality;
    conversion.kernel = settings.kernel;
    conversion.threads = threads;
    conversion.fast = settings.fast;
    conversion.shrinkOnly = settings.shrinkOnly;
    conversion.output = settings.output;
    conversion.encoding = settings.encoding;
    // After the encoding is copied, since that copy would overwrite the count.
    conversion.encoding.threads = threads;
    conversion.finishing = settings.finishing;
    conversion.keepGainMap = settings.keepGainMap;
    return conversion;
}

} // namespace varnelio
