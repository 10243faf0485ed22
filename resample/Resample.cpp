#include "Resample.h"

#include "AxisPlan.h"
#include "HorizontalPass.h"
#include "ResampleSetup.h"
#include "VerticalPass.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace varnelio {

namespace {

// Below this many filtered values a second thread costs more than it saves.
constexpr long long kValuesPerThread = 2'000'000;

int ThreadsFor(const ResampleOptions& options, long long work) {
    int threads =
        options.threads > 0 ? options.threads : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::max(threads, 1);
    return static_cast<int>(std::clamp<long long>(work / kValuesPerThread, 1, threads));
}

// Runs body(begin, end) over [0, count) split in `threads` bands, each a multiple of `grain`.
template <typename Body> void InBands(int count, int threads, int grain, Body body) {
    if (threads <= 1) {
        body(0, count);
        return;
    }
    const int band = (count / threads + grain - 1) / grain * grain;
    std::vector<std::thread> pool;
    for (int begin = band; begin < count; begin += band) {
        pool.emplace_back(body, begin, std::min(count, begin + band));
    }
    body(0, std::min(count, band));
    for (std::thread& thread : pool) {
        thread.join();
    }
}

} // namespace

void ResampleBitmap(TBitmap& source, TBitmap& destination, TKernelFunc kernel, float radius,
                    const ResampleOptions& options) {
    ResampleSetup setup = PrepareResample(source, destination);
    if (setup.NothingToWrite()) {
        return;
    }
    const int dw = setup.dw;
    const int dh = setup.dh;
    const int sw = setup.sw;
    const int sh = setup.sh;
    TBitmap& intermediate = setup.intermediate;

    {
        const AxisPlan columns(BuildTapLists(dw, sw, setup.sx, kernel, radius));
        std::vector<const std::uint8_t*> in(static_cast<std::size_t>(sh));
        std::vector<std::uint8_t*> out(static_cast<std::size_t>(sh));
        for (int y = 0; y < sh; ++y) {
            in[static_cast<std::size_t>(y)] = source.ScanLine(y);
            out[static_cast<std::size_t>(y)] = intermediate.ScanLine(y);
        }
        const int threads = ThreadsFor(options, static_cast<long long>(sh) * dw * 3 * columns.Stride());
        InBands(sh, threads, 8, [&](int begin, int end) {
            HorizontalPass pass(columns, sw, options.simd);
            pass.Run(in.data() + begin, out.data() + begin, end - begin);
        });
    }

    const AxisPlan rows(BuildTapLists(dh, sh, setup.sy, kernel, radius));
    std::vector<const std::uint8_t*> in(static_cast<std::size_t>(sh));
    for (int y = 0; y < sh; ++y) {
        in[static_cast<std::size_t>(y)] = intermediate.ScanLine(y);
    }
    std::vector<std::uint8_t*> out(static_cast<std::size_t>(dh));
    for (int y = 0; y < dh; ++y) {
        out[static_cast<std::size_t>(y)] = destination.ScanLine(y);
    }
    const int threads = ThreadsFor(options, static_cast<long long>(dh) * dw * 3 * rows.Stride());
    InBands(dh, threads, 1, [&](int begin, int end) {
        RunVerticalPass(rows, in.data(), dw, out.data(), begin, end, options.simd);
    });
}

} // namespace varnelio
