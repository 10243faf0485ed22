/*
 * Filters any number of rows to the destination width, in batches of sixteen when vectors are in
 * use and row by row otherwise. The constructor fixes the chunks and the window size once; Run
 * then fills a batch, has it summed into staging and copies the bytes out. Both paths follow the
 * route the plan gives each destination pixel.
 */
#include "resample/HorizontalPass.h"

#include "resample/ExactSum.h"
#include "resample/PassKernels.h"
#include "resample/ResampleReference.h"

#include <algorithm>

namespace varnelio {

namespace {

// A window of this many source pixels (16 lanes of 3 floats each: 30 KB) stays in the first-level
// cache while the destination pixels that read it are summed.
constexpr int kChunkPixels = 160;
// Lists that reach further than this are summed straight from the rows instead.
constexpr int kMaxWindowPixels = 4096;

} // namespace

// The Float and Double routes share the loop below; only Extended goes to FilterPixel. Sums are
// rounded after each tap, so the taps must be added in list order.
void ScalarPixel(const AxisPlan& plan, int i, const std::uint8_t* row, std::uint8_t* out) {
    const TTapList& list = plan.List(i);
    if (plan.Route(i) == SumRoute::Extended) {
        FilterPixel(row, 3, list, out);
        return;
    }
    float blue = 0;
    float green = 0;
    float red = 0;
    for (std::int32_t t = 0; t < list.Count; ++t) {
        const TTap& tap = list.Taps[static_cast<std::size_t>(t)];
        const std::uint8_t* pixel = row + 3 * tap.SourceIndex;
        blue = AddProduct(blue, pixel[0], tap.Weight);
        green = AddProduct(green, pixel[1], tap.Weight);
        red = AddProduct(red, pixel[2], tap.Weight);
    }
    out[0] = SumToByte(blue);
    out[1] = SumToByte(green);
    out[2] = SumToByte(red);
}

// The plan is kept by reference and must outlive this object.
HorizontalPass::HorizontalPass(const AxisPlan& plan, int sourceWidth, SimdLevel level)
    : plan_(plan), sourceWidth_(sourceWidth), level_(level) {
    if (level_ != SimdLevel::Scalar) {
        chunks_ = plan_.Chunks(kChunkPixels);
        for (const AxisPlan::Chunk& chunk : chunks_) {
            // Wider chunks don't enlarge the window: with chunks of 300 and 5000 pixels it holds
            // 300, and RunBatch sends the 5000 one to ScalarLanes.
            if (chunk.end - chunk.first <= kMaxWindowPixels) {
                windowPixels_ = std::max(windowPixels_, chunk.end - chunk.first);
            }
        }
    }
}

void HorizontalPass::Run(const std::uint8_t* const* rows, std::uint8_t* const* out, int count) {
    int done = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (level_ != SimdLevel::Scalar && plan_.Size() > 0) {
        const std::size_t values = static_cast<std::size_t>(plan_.Size()) * 3;
        HorizontalBatch batch{
            plan_,
            chunks_,
            sourceWidth_,
            windowPixels_,
            window_.Reserve(static_cast<std::size_t>(windowPixels_ + kWindowSlack) * 3 * kLanes),
            staging_.Reserve(values * kLanes),
            {},
            0};
        for (; done < count; done += kLanes) {
            batch.count = std::min(kLanes, count - done);
            for (int lane = 0; lane < kLanes; ++lane) {
                // The kernel loads from all sixteen pointers, so none may be left unset. With 20
                // rows the second batch has a count of 4, and lanes 4 to 15 repeat row 19.
                batch.rows[lane] = rows[done + std::min(lane, batch.count - 1)];
            }
            RunHorizontalBatch(batch, level_);
            StagingToRows(batch.staging, values, out + done, batch.count);
        }
    }
#endif
    // After the vector loop `done` is at least `count`, so this runs only when that loop was
    // skipped.
    for (; done < count; ++done) {
        for (int i = 0; i < plan_.Size(); ++i) {
            ScalarPixel(plan_, i, rows[done], out[done] + 3 * i);
        }
    }
}

} // namespace varnelio
