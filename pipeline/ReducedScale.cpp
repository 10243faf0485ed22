#include "pipeline/ReducedScale.h"

#include "pipeline/WebExport.h"

namespace varnelio {

namespace {

// The library's scaled size: M/8 of the side, rounded up.
long long Scaled(int side, int eighths) {
    return (static_cast<long long>(side) * eighths + 7) / 8;
}

} // namespace

int ReducedScaleEighths(int width, int height, int longSide) {
    const TSize target = OutputSize(width, height, longSide);
    for (int eighths : {1, 2, 4}) {
        // At least 1.9 times the web version on both sides.
        if (10 * Scaled(width, eighths) >= 19LL * target.Width &&
            10 * Scaled(height, eighths) >= 19LL * target.Height) {
            return eighths;
        }
    }
    return 8;
}

} // namespace varnelio
