#include "ReducedScale.h"

#include "WebExport.h"

namespace varnelio {

namespace {

// The library's scaled size: M/8 of the side, rounded up.
long long Scaled(int side, int eighths) {
    return (static_cast<long long>(side) * eighths + 7) / 8;
}

constexpr long long kOversampling = 4;

} // namespace

int ReducedScaleEighths(int width, int height, int longSide) {
    const TSize target = OutputSize(width, height, longSide);
    for (int eighths = 1; eighths < 8; ++eighths) {
        if (Scaled(width, eighths) >= kOversampling * target.Width &&
            Scaled(height, eighths) >= kOversampling * target.Height) {
            return eighths;
        }
    }
    return 8;
}

} // namespace varnelio
