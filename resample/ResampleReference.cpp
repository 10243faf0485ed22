/*
 * Computes both passes one pixel at a time on the calling thread, through the same filter routine.
 * Only the step given to FilterPixel tells the passes apart: 3 bytes to the next pixel of a row,
 * or the row distance to the next pixel of a column.
 */
#include "resample/ResampleReference.h"

#include "resample/ExactSum.h"
#include "resample/ResampleSetup.h"

namespace varnelio {

void FilterPixel(const std::uint8_t* line, std::ptrdiff_t step, const TTapList& list, std::uint8_t* out) {
    for (int c = 0; c < 3; ++c) {
        // With a step of 3, source index 5 and channel 1 read byte 5 * 3 + 1 = 16 of the line.
        out[c] = ExactSumByte(list, [line, step, c](std::int32_t source) { return line[source * step + c]; });
    }
}

void ResampleBitmapReference(TBitmap& source, TBitmap& destination, TKernelFunc kernel, float radius) {
    ResampleSetup setup = PrepareResample(source, destination);
    if (setup.NothingToWrite()) {
        return;
    }
    TBitmap& intermediate = setup.intermediate;
    {
        const std::vector<TTapList> columns = BuildTapLists(setup.dw, setup.sw, setup.sx, kernel, radius);
        for (int y = 0; y < setup.sh; ++y) {
            const std::uint8_t* in = source.ScanLine(y);
            std::uint8_t* out = intermediate.ScanLine(y);
            for (int i = 0; i < setup.dw; ++i) {
                FilterPixel(in, 3, columns[static_cast<std::size_t>(i)], out + 3 * i);
            }
        }
    }

    const std::vector<TTapList> rows = BuildTapLists(setup.dh, setup.sh, setup.sy, kernel, radius);
    // Row 0 exists because PrepareResample refuses a source height below 1.
    const std::uint8_t* top = intermediate.ScanLine(0);
    const std::ptrdiff_t distance = intermediate.RowDistance();
    for (int i = 0; i < setup.dh; ++i) {
        std::uint8_t* out = destination.ScanLine(i);
        const TTapList& list = rows[static_cast<std::size_t>(i)];
        for (int x = 0; x < setup.dw; ++x) {
            FilterPixel(top + 3 * x, distance, list, out + 3 * x);
        }
    }
}

} // namespace varnelio
