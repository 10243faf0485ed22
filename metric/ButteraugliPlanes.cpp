// Built once for each target highway dispatches to, as libjxl's own code is: the same vector
// widths and the same order of operations give the same bits.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "metric/ButteraugliPlanes.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "metric/ButteraugliPlanes.h"

#include "lib/jxl/transfer_functions-inl.h"

#include <array>
#include <cmath>

HWY_BEFORE_NAMESPACE();
namespace varnelio::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// Each of the 256 samples as libjxl makes it linear: its float v / 255 through TF_SRGB, a lane at a
// time (the curve works on each lane alone).
void LinearSamples(float* table) {
    const hn::ScalableTag<float> d;
    const float mul = static_cast<float>(1. / 255);
    HWY_ALIGN float in[hn::MaxLanes(hn::ScalableTag<float>())];
    HWY_ALIGN float out[hn::MaxLanes(hn::ScalableTag<float>())];
    for (int v = 0; v < 256; ++v) {
        for (std::size_t i = 0; i < hn::Lanes(d); ++i) {
            in[i] = mul * static_cast<float>(v);
        }
        hn::Store(jxl::HWY_NAMESPACE::TF_SRGB().DisplayFromEncoded(hn::Load(d, in)), d, out);
        table[v] = out[0];
    }
}

// libjxl's ComputeDistanceP for p = 3, step for step: each row's powers summed in double lanes, the
// lanes added to running totals, the rest of the row on its own.
double ThreeNormOf(const jxl::ImageF& distmap) {
    const double p = 3.0;
    const double onePerPixels = 1.0 / (distmap.ysize() * distmap.xsize());
    double sum1[3] = {0.0};
#if HWY_CAP_FLOAT64
    using T = double;
    const hn::Rebind<float, HWY_FULL(double)> df;
#else
    using T = float;
#endif
    const HWY_FULL(T) d;
    constexpr std::size_t N = hn::MaxLanes(HWY_FULL(T)());
    HWY_ALIGN T sum_totals0[N] = {0};
    HWY_ALIGN T sum_totals1[N] = {0};
    HWY_ALIGN T sum_totals2[N] = {0};
    for (std::size_t y = 0; y < distmap.ysize(); ++y) {
        const float* JXL_RESTRICT row = distmap.ConstRow(y);
        auto sums0 = hn::Zero(d);
        auto sums1 = hn::Zero(d);
        auto sums2 = hn::Zero(d);
        std::size_t x = 0;
        for (; x + hn::Lanes(d) <= distmap.xsize(); x += hn::Lanes(d)) {
#if HWY_CAP_FLOAT64
            const auto d1 = hn::PromoteTo(d, hn::Load(df, row + x));
#else
            const auto d1 = hn::Load(d, row + x);
#endif
            const auto d2 = hn::Mul(d1, hn::Mul(d1, d1));
            sums0 = hn::Add(sums0, d2);
            const auto d3 = hn::Mul(d2, d2);
            sums1 = hn::Add(sums1, d3);
            const auto d4 = hn::Mul(d3, d3);
            sums2 = hn::Add(sums2, d4);
        }
        hn::Store(hn::Add(sums0, hn::Load(d, sum_totals0)), d, sum_totals0);
        hn::Store(hn::Add(sums1, hn::Load(d, sum_totals1)), d, sum_totals1);
        hn::Store(hn::Add(sums2, hn::Load(d, sum_totals2)), d, sum_totals2);
        for (; x < distmap.xsize(); ++x) {
            const double d1 = row[x];
            double d2 = d1 * d1 * d1;
            sum1[0] += d2;
            d2 *= d2;
            sum1[1] += d2;
            d2 *= d2;
            sum1[2] += d2;
        }
    }
    double v = 0;
    v += pow(onePerPixels * (sum1[0] + hn::GetLane(hn::SumOfLanes(d, hn::Load(d, sum_totals0)))),
             1.0 / (p * 1.0));
    v += pow(onePerPixels * (sum1[1] + hn::GetLane(hn::SumOfLanes(d, hn::Load(d, sum_totals1)))),
             1.0 / (p * 2.0));
    v += pow(onePerPixels * (sum1[2] + hn::GetLane(hn::SumOfLanes(d, hn::Load(d, sum_totals2)))),
             1.0 / (p * 4.0));
    v /= 3.0;
    return v;
}

} // namespace varnelio::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace varnelio {

HWY_EXPORT(LinearSamples);
HWY_EXPORT(ThreeNormOf);

namespace {

const std::array<float, 256>& LinearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        HWY_DYNAMIC_DISPATCH(LinearSamples)(values.data());
        return values;
    }();
    return table;
}

} // namespace

jxl::Image3F LinearPlanes(const TBitmap& picture) {
    const std::array<float, 256>& linear = LinearTable();
    const auto width = static_cast<std::size_t>(picture.Width());
    const auto height = static_cast<std::size_t>(picture.Height());
    jxl::Image3F planes(width, height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* bgr = picture.ScanLine(static_cast<int>(y));
        float* red = planes.PlaneRow(0, y);
        float* green = planes.PlaneRow(1, y);
        float* blue = planes.PlaneRow(2, y);
        for (std::size_t x = 0; x < width; ++x, bgr += 3) {
            blue[x] = linear[bgr[0]];
            green[x] = linear[bgr[1]];
            red[x] = linear[bgr[2]];
        }
    }
    return planes;
}

double ThreeNorm(const jxl::ImageF& diffmap) {
    return HWY_DYNAMIC_DISPATCH(ThreeNormOf)(diffmap);
}

} // namespace varnelio
#endif
