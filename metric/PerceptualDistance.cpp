#include "metric/PerceptualDistance.h"

#include "platform/core/FreedMemory.h"

namespace varnelio {

namespace {

// Each comparison allocates and frees the same planes, tens of megabytes; reusing their pages
// halves its time. Done before the comparer takes its own planes.
const TBitmap& WithHeapReady(const TBitmap& reference) {
    KeepHeapReady(static_cast<std::size_t>(PerceptualDistanceBytes({reference.Width(), reference.Height()})));
    return reference;
}

} // namespace

PerceptualDistance::PerceptualDistance(const TBitmap& reference) : comparer_(WithHeapReady(reference)) {}

std::int64_t PerceptualDistanceTouchedBytes(TSize picture) {
    // The comparer's planes of the reference at two scales and a comparison's of the picture
    // compared, kept for the next comparison: 215 bytes a pixel at their peak, counted allocation by
    // allocation at 600 x 450 and at 1600 x 1200 (110 for the reference's alone); 220 counted.
    return 220 * static_cast<std::int64_t>(picture.Width) * picture.Height;
}

std::int64_t PerceptualDistanceBytes(TSize picture) {
    // A quarter more than is touched, and 8 MiB whatever the size: the heap made ready for it is
    // taken whole for a moment, while the other comparers' threads may do the same.
    const std::int64_t touched = PerceptualDistanceTouchedBytes(picture);
    return touched + touched / 4 + 8 * (1 << 20);
}

} // namespace varnelio
