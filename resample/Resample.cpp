/*
 * Filters a bitmap along its rows into an intermediate one, then along that one's columns into the
 * destination, each pass split into bands of rows for worker threads. PrepareResample settles
 * sizes and pixel formats before row pointers are taken. The vertical pass reads intermediate rows
 * made by different bands, so the whole horizontal pass must finish first.
 */
#include "resample/Resample.h"

#include "platform/core/UsableCpus.h"
#include "resample/AxisPlan.h"
#include "resample/HorizontalPass.h"
#include "resample/ResampleSetup.h"
#include "resample/TapLists.h"
#include "resample/VerticalPass.h"
#include "resample/WorkerThreads.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace varnelio {

namespace {

// Below this many filtered values a second thread costs more than it saves.
constexpr long long kValuesPerThread = 2'000'000;

// Gives one thread per 2,000,000 values, at least one and at most the limit: with a limit of 4,
// 5,000,000 values get 2 threads and 10,000,000 get 4.
int ThreadsFor(const ResampleOptions& options, long long work) {
    int threads = options.threads > 0 ? options.threads : UsableCpuCount();
    // std::clamp needs an upper bound no lower than its lower bound, here 1.
    threads = std::max(threads, 1);
    return static_cast<int>(std::clamp<long long>(work / kValuesPerThread, 1, threads));
}

std::vector<std::uint8_t*> Rows(TBitmap& bitmap) {
    std::vector<std::uint8_t*> rows(static_cast<std::size_t>(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y) {
        rows[static_cast<std::size_t>(y)] = bitmap.ScanLine(y);
    }
    return rows;
}

} // namespace

void ResampleBitmap(TBitmap& source, TBitmap& destination, TKernelFunc kernel, float radius,
                    const ResampleOptions& options) {
    ResampleSetup setup = PrepareResample(source, destination);
    if (setup.NothingToWrite()) {
        return;
    }
    const std::vector<std::uint8_t*> intermediate = Rows(setup.intermediate);
    {
        const AxisPlan columns(BuildTapLists(setup.dw, setup.sw, setup.sx, kernel, radius));
        const std::vector<std::uint8_t*> in = Rows(source);
        const int threads =
            ThreadsFor(options, static_cast<long long>(setup.sh) * setup.dw * 3 * columns.Stride());
        RunInBands(setup.sh, threads, kLanes, [&](int begin, int end) {
            HorizontalPass pass(columns, setup.sw, options.simd);
            pass.Run(in.data() + begin, intermediate.data() + begin, end - begin);
        });
    }
    const AxisPlan rows(BuildTapLists(setup.dh, setup.sh, setup.sy, kernel, radius));
    const std::vector<std::uint8_t*> out = Rows(destination);
    const int threads = ThreadsFor(options, static_cast<long long>(setup.dh) * setup.dw * 3 * rows.Stride());
    RunInBands(setup.dh, threads, 1, [&](int begin, int end) {
        // Takes the tables whole, not offset by begin, because a destination row can read
        // intermediate rows outside its own band's range.
        RunVerticalPass(rows, intermediate.data(), setup.dw, out.data(), begin, end, options.simd);
    });
}

} // namespace varnelio
