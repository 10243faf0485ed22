#include "HorizontalPass.h"

#include "ExactSum.h"
#include "PassKernels.h"

#include <algorithm>

namespace varnelio {

void ExactPixel(const TTapList& list, const std::uint8_t* row, std::uint8_t* out) {
    for (int c = 0; c < 3; ++c) {
        float sum = 0;
        for (std::int32_t t = 0; t < list.Count; ++t) {
            const TTap& tap = list.Taps[static_cast<std::size_t>(t)];
            sum = single(row[3 * tap.SourceIndex + c] * static_cast<Extended>(tap.Weight) + sum);
        }
        out[c] = SumToByte(sum);
    }
}

HorizontalPass::HorizontalPass(const AxisPlan& plan, int sourceWidth, SimdLevel level)
    : plan_(plan), sourceWidth_(sourceWidth), level_(plan.FastPathExact() ? level : SimdLevel::Scalar) {}

void HorizontalPass::RunScalar(const std::uint8_t* row, std::uint8_t* out) const {
    for (int i = 0; i < plan_.Size(); ++i) {
        const TTapList& list = plan_.List(i);
        if (!plan_.FastPathExact()) {
            ExactPixel(list, row, out + 3 * i);
            continue;
        }
        float blue = 0;
        float green = 0;
        float red = 0;
        for (std::int32_t t = 0; t < list.Count; ++t) {
            const TTap& tap = list.Taps[static_cast<std::size_t>(t)];
            const std::uint8_t* pixel = row + 3 * tap.SourceIndex;
            const double weight = tap.Weight;
            blue = AddProduct(blue, pixel[0], weight);
            green = AddProduct(green, pixel[1], weight);
            red = AddProduct(red, pixel[2], weight);
        }
        out[3 * i] = SumToByte(blue);
        out[3 * i + 1] = SumToByte(green);
        out[3 * i + 2] = SumToByte(red);
    }
}

void HorizontalPass::Run(const std::uint8_t* const* rows, std::uint8_t* const* out, int count) {
    const std::size_t bytes = static_cast<std::size_t>(sourceWidth_) * 3;
    int done = 0;
#if defined(__x86_64__)
    if (level_ == SimdLevel::Avx512) {
        quads_.resize(bytes);
        widened_.Reserve(bytes * 8);
        for (; done + 8 <= count; done += 8) {
            InterleaveRows8(rows + done, bytes, quads_.data());
            WidenInterleaved8(quads_.data(), bytes, widened_.Data());
            HorizontalRowsAvx512(plan_, widened_.Data(), rows + done, out + done);
        }
    }
    if (level_ == SimdLevel::Avx2 || level_ == SimdLevel::Avx512) {
        words_.resize(bytes);
        widened_.Reserve(bytes * 4);
        for (; done + 4 <= count; done += 4) {
            InterleaveRows4(rows + done, bytes, words_.data());
            WidenInterleaved4(words_.data(), bytes, widened_.Data());
            HorizontalRowsAvx2(plan_, widened_.Data(), rows + done, out + done);
        }
    }
#endif
    for (; done < count; ++done) {
        RunScalar(rows[done], out[done]);
    }
}

} // namespace varnelio
