// The resampler by size, kernel and vector level; each label carries the source and destination
// size.

#include "resample/AxisPlan.h"
#include "resample/HorizontalPass.h"
#include "resample/Resample.h"
#include "resample/ResampleReference.h"
#include "resample/RowResampler.h"
#include "resample/VerticalPass.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace varnelio {
namespace {

// Fills a bitmap of three bytes a pixel with noise from a fixed seed, so a given size yields the
// same pixels on every run and for every variant compared. The generator advances row by row, and
// the cast keeps the low 8 bits of each draw.
TBitmap Noise(int width, int height) {
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    std::mt19937 random(1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 3 * width; ++x) {
            bitmap.ScanLine(y)[x] = static_cast<std::uint8_t>(random());
        }
    }
    return bitmap;
}

// Source width and height, then destination width and height, in pixels.
struct Case {
    int sw, sh, dw, dh;
};
// Two reductions and one enlargement: 4032 to 600 divides the side by 6.72, 1600 to 600 by about
// 2.67, and 400 to 800 doubles it.
const Case kCases[] = {{4032, 3024, 600, 450}, {1600, 1200, 600, 450}, {400, 300, 800, 600}};

std::string Label(const Case& c) {
    return std::to_string(c.sw) + "x" + std::to_string(c.sh) + "->" + std::to_string(c.dw) + "x" +
           std::to_string(c.dh);
}

// Times the whole resampling, both axes. The kernel pointer is used unchecked, so the name must be
// one FindKernel knows.
void Resample(benchmark::State& state, Case c, const char* kernelName, int threads, SimdLevel level) {
    TBitmap source = Noise(c.sw, c.sh);
    const TKernelEntry* kernel = FindKernel(kernelName);
    for (auto _ : state) {
        // The destination is made inside the loop, so its allocation counts in the time here and
        // in Reference alike, which keeps the two comparable.
        TBitmap out;
        out.SetSize(c.dw, c.dh);
        ResampleBitmap(source, out, kernel->Kernel, kernel->Radius, ResampleOptions{threads, level});
        benchmark::DoNotOptimize(out.ScanLine(0));
    }
    state.SetLabel(Label(c));
}

// The yardstick for Resample: same noise, same fresh destination, but the reference routine, which
// is given no thread count or vector level.
void Reference(benchmark::State& state, Case c) {
    TBitmap source = Noise(c.sw, c.sh);
    for (auto _ : state) {
        TBitmap out;
        out.SetSize(c.dw, c.dh);
        ResampleBitmapReference(source, out, MitchellKernel, 2.0f);
        benchmark::DoNotOptimize(out.ScanLine(0));
    }
    state.SetLabel(Label(c));
}

// Mitchell's lists, or (doubleRoute) the same lists each with a last tap of weight 2^-60 on its
// last pixel: too fine for the single-precision route, so every sum takes the double one.
AxisPlan Plan(int destination, int source, bool doubleRoute) {
    std::vector<TTapList> lists =
        BuildTapLists(destination, source, AxisScale(destination, source), MitchellKernel, 2.0f);
    if (doubleRoute) {
        for (TTapList& list : lists) {
            // Cutting the vector to Count entries puts the added tap at index Count, right after
            // the last one in use.
            list.Taps.resize(static_cast<std::size_t>(list.Count));
            // Repeating the last pixel's index means no further source pixel is read, and the
            // result barely moves: at most 255 * 2^-60, about 2.2e-16 of a byte step. The list
            // must already hold a tap, since back() is read first.
            list.Taps.push_back({list.Taps.back().SourceIndex, std::ldexp(1.0f, -60)});
            ++list.Count;
        }
    }
    return AxisPlan(lists);
}

// Times the horizontal pass alone: the width shrinks or grows to dw while all sh source rows
// remain. The plan, row pointers and pass object are built before the loop, so only Run is
// measured.
void Horizontal(benchmark::State& state, Case c, SimdLevel level, bool doubleRoute) {
    TBitmap source = Noise(c.sw, c.sh);
    TBitmap out;
    out.SetSize(c.dw, c.sh);
    const AxisPlan plan = Plan(c.dw, c.sw, doubleRoute);
    std::vector<const std::uint8_t*> in;
    std::vector<std::uint8_t*> rows;
    for (int y = 0; y < c.sh; ++y) {
        // These pointers go straight into the bitmaps' rows, so neither bitmap may be resized
        // before the loop ends.
        in.push_back(source.ScanLine(y));
        rows.push_back(out.ScanLine(y));
    }
    HorizontalPass pass(plan, c.sw, level);
    for (auto _ : state) {
        pass.Run(in.data(), rows.data(), c.sh);
        benchmark::DoNotOptimize(out.ScanLine(0));
    }
    state.SetLabel(Label(c) + " horizontal only");
}

// Times the vertical pass alone, on noise shaped like the output of Horizontal: already dw wide,
// still sh high. The plan therefore maps sh rows to dh, and the width is passed only as the row
// length.
void Vertical(benchmark::State& state, Case c, SimdLevel level, bool doubleRoute) {
    TBitmap intermediate = Noise(c.dw, c.sh);
    TBitmap out;
    out.SetSize(c.dw, c.dh);
    const AxisPlan plan = Plan(c.dh, c.sh, doubleRoute);
    std::vector<std::uint8_t*> rows;
    for (int y = 0; y < c.dh; ++y) {
        rows.push_back(out.ScanLine(y));
    }
    std::vector<const std::uint8_t*> in;
    for (int y = 0; y < c.sh; ++y) {
        in.push_back(intermediate.ScanLine(y));
    }
    for (auto _ : state) {
        // The range 0 to dh asks for every destination row in one call.
        RunVerticalPass(plan, in.data(), c.dw, rows.data(), 0, c.dh, level);
        benchmark::DoNotOptimize(out.ScanLine(0));
    }
    state.SetLabel(Label(c) + " vertical only");
}

// A fill's crop as the conversion makes it: the rows read (copied here, as a reader hands them
// out) and the window resampled where it lies, or (copy) the window copied into a picture of its
// own first and resampled from there.
struct CropCase {
    Case size;
    SourceWindow window;
};
// Centred windows with the destination's proportions: 1200x630 needs 4032 * 630 / 1200, about 2117
// rows, leaving 907, of which 453 lie above; the square takes 3024 columns and leaves 504 on each
// side.
const CropCase kCropCases[] = {{{4032, 3024, 1200, 630}, {0, 453, 4032, 2117}},
                               {{4032, 3024, 600, 600}, {504, 0, 3024, 3024}}};

void Crop(benchmark::State& state, CropCase c, int threads, bool copy) {
    const TBitmap source = Noise(c.size.sw, c.size.sh);
    const TKernelEntry& kernel = *FindKernel("Mitchell");
    // With copy, the rows handed over are already the window alone, so the target keeps a default
    // window; repeating the offsets would apply the crop twice.
    const RowsTarget target{{c.size.dw, c.size.dh}, copy ? SourceWindow{} : c.window};
    for (auto _ : state) {
        // Allocated in the loop so that the copying variant pays for its extra picture in the
        // measured time.
        TBitmap held;
        const TBitmap* from = &source;
        RowsSize rows{c.size.sw, c.size.sh};
        if (copy) {
            held.SetSize(c.window.width, c.window.height);
            for (int y = 0; y < c.window.height; ++y) {
                // Skips the pixels left of the window at three bytes each: for x = 504 the copy
                // starts 1512 bytes into the row.
                std::memcpy(held.ScanLine(y), source.ScanLine(c.window.y + y) + 3 * c.window.x,
                            3 * static_cast<std::size_t>(c.window.width));
            }
            from = &held;
            rows = {c.window.width, c.window.height};
        }
        // Counts the source rows handed out so far. It lives outside the callback because rows are
        // asked for in several batches that must follow on from each other, and it restarts at 0
        // for each iteration.
        int next = 0;
        const std::vector<TBitmap> made = ResampleRowsToSizes(
            rows, std::span(&target, 1), {}, kernel, threads, [&](std::uint8_t* const* batch, int count) {
                for (int i = 0; i < count; ++i, ++next) {
                    // Both variants pay for this copy into the resampler's buffers; rows.width is
                    // the full picture's width or, with copy, the window's.
                    std::memcpy(batch[i], from->ScanLine(next), 3 * static_cast<std::size_t>(rows.width));
                }
            });
        benchmark::DoNotOptimize(made[0].ScanLine(0));
    }
    state.SetLabel(Label(c.size) + " from " + std::to_string(c.window.width) + "x" +
                   std::to_string(c.window.height) + (copy ? " copied first" : " in place"));
}

// Registers the benchmarks at run time, since the set depends on the processor and the kernel
// table. The settings are written into each name so that a command-line filter can pick them.
void RegisterAll() {
    for (const CropCase& c : kCropCases) {
        for (int threads : {1, 2}) {
            for (const bool copy : {false, true}) {
                benchmark::RegisterBenchmark(("Crop/" + std::string(copy ? "copy" : "window") +
                                              "/threads:" + std::to_string(threads) + "/" + Label(c.size))
                                                 .c_str(),
                                             Crop, c, threads, copy)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    const std::pair<const char*, SimdLevel> levels[] = {
        {"scalar", SimdLevel::Scalar}, {"avx2", SimdLevel::Avx2}, {"avx512", SimdLevel::Avx512}};
    for (const Case& c : kCases) {
        const std::string size = Label(c);
        benchmark::RegisterBenchmark(("Resample/reference/Mitchell/" + size).c_str(), Reference, c)
            ->Unit(benchmark::kMillisecond);
        for (const auto& [name, level] : levels) {
            // Running a level the processor lacks would stop the program on an illegal
            // instruction. The comparison relies on SimdLevel's values rising from scalar to
            // AVX-512: on an AVX2 machine the first two are registered and the third is skipped.
            if (level > DetectSimdLevel()) {
                continue;
            }
            for (int threads : {1, 2}) {
                benchmark::RegisterBenchmark(("Resample/" + std::string(name) +
                                              "/threads:" + std::to_string(threads) + "/Mitchell/" + size)
                                                 .c_str(),
                                             Resample, c, "Mitchell", threads, level)
                    ->Unit(benchmark::kMillisecond);
            }
            // Each pass is timed on both arithmetic routes; the slower-precision variant shows in
            // the name, as in "Horizontal/avx2/double/4032x3024->600x450".
            for (const bool doubleRoute : {false, true}) {
                const std::string route = doubleRoute ? "double/" : "";
                benchmark::RegisterBenchmark(("Horizontal/" + std::string(name) + "/" + route + size).c_str(),
                                             Horizontal, c, level, doubleRoute)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("Vertical/" + std::string(name) + "/" + route + size).c_str(),
                                             Vertical, c, level, doubleRoute)
                    ->Unit(benchmark::kMillisecond);
            }
        }
        // One thread and the default vector level throughout, so that within a size only the
        // kernel differs.
        for (const TKernelEntry& kernel : KernelTable) {
            benchmark::RegisterBenchmark(("Resample/kernel:" + std::string(kernel.Name) + "/" + size).c_str(),
                                         Resample, c, kernel.Name, 1, DefaultSimdLevel())
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// Initialising this constant runs RegisterAll before main starts, hence before the benchmark
// library looks for what to run; the comma operator discards the void call and yields true.
const bool registered = (RegisterAll(), true);

} // namespace
} // namespace varnelio
