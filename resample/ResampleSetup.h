#pragma once
// What both resamplers do before filtering, in this order: read the destination's and the
// source's sizes, refuse a source side below 1 ("Source bitmap too small", nothing changed yet),
// make the intermediate bitmap (source height, destination width), compute both axes' scales,
// and make the source, destination and intermediate 24-bit.
//
//   ResampleSetup setup = PrepareResample(source, destination);
//   if (setup.NothingToWrite()) return;

#include "platform/core/TBitmap.h"

namespace varnelio {

struct ResampleSetup {
    int dw = 0;
    int dh = 0;
    int sw = 0;
    int sh = 0;
    float sx = 0;
    float sy = 0;
    TBitmap intermediate;

    // A destination side of 0.
    bool NothingToWrite() const { return dw < 1 || dh < 1; }
};

ResampleSetup PrepareResample(TBitmap& source, TBitmap& destination);

} // namespace varnelio
