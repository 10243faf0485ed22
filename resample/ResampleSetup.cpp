/*
 * Gathers the sizes, scales and intermediate bitmap that both passes work from, and brings all
 * three bitmaps to one pixel format.
 */
#include "resample/ResampleSetup.h"

#include "platform/core/Exceptions.h"
#include "resample/TapLists.h"

namespace varnelio {

ResampleSetup PrepareResample(TBitmap& source, TBitmap& destination) {
    ResampleSetup setup;
    setup.dw = destination.Width();
    setup.dh = destination.Height();
    setup.sw = source.Width();
    setup.sh = source.Height();
    if (setup.sw < 1 || setup.sh < 1) {
        throw Exception("Source bitmap too small");
    }
    // Rows are filtered first, so a 4032 x 3024 source going to 600 x 450 needs 600 x 3024 here.
    setup.intermediate.SetSize(setup.dw, setup.sh);
    setup.sx = AxisScale(setup.dw, setup.sw);
    setup.sy = AxisScale(setup.dh, setup.sh);
    source.SetPixelFormat(TPixelFormat::pf24bit);
    destination.SetPixelFormat(source.PixelFormat());
    setup.intermediate.SetPixelFormat(source.PixelFormat());
    return setup;
}

} // namespace varnelio
