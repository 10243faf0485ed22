// The vertical pass's vector kernels, written once for every instruction set: VerticalKernels.cpp
// compiles them once per set through ForEachIsa.h, against `Isa` (VectorIsa.h).
//
// Every value of one destination row uses the row's tap list: four vectors of values at a time.

using Floats = Isa::Floats;
using Doubles = Isa::Doubles;
using Flags = Isa::Flags;

// Values [0, end) of one row on the float route.
VARNELIO_TARGET std::size_t FloatSpan(const AxisPlan& plan, int row, const std::uint8_t* const* rows,
                                      std::size_t end, std::uint8_t* out) {
    constexpr std::size_t W = Isa::W;
    const std::int32_t* indices = plan.Indices(row);
    const float* weights = plan.FloatWeights(row);
    const int taps = plan.List(row).Count;
    std::size_t k = 0;
    for (; k + 4 * W <= end; k += 4 * W) {
        Floats sum[4] = {Floats{}, Floats{}, Floats{}, Floats{}};
        for (int t = 0; t < taps; ++t) {
            const std::uint8_t* in = rows[indices[t]] + k;
            const Floats w = Isa::Broadcast(weights + t);
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                sum[q] = Isa::MulAdd(Isa::BytesAsFloats(in + W * q), w, sum[q]);
            }
        }
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q) {
            Isa::StoreBytes(out + k + W * q, sum[q]);
        }
    }
    for (; k < end; k += W) {
        const std::size_t count = std::min(W, end - k);
        Floats sum = {};
        for (int t = 0; t < taps; ++t) {
            sum = Isa::MulAdd(Isa::BytesAsFloats(rows[indices[t]] + k, count), Isa::Broadcast(weights + t),
                              sum);
        }
        Isa::StoreBytes(out + k, sum, count);
    }
    return end;
}

// Values [0, done) of one row on the double route, done being the largest multiple of four vectors
// that fits; values flagged as midpoints are summed again in extended. The rest is the caller's.
VARNELIO_TARGET std::size_t DoubleSpan(const AxisPlan& plan, int row, const std::uint8_t* const* rows,
                                       std::size_t end, std::uint8_t* out) {
    constexpr std::size_t DW = Isa::DW;
    const std::int32_t* indices = plan.Indices(row);
    const double* weights = plan.Weights(row);
    const int taps = plan.List(row).Count;
    std::size_t k = 0;
    for (; k + 4 * DW <= end; k += 4 * DW) {
        Doubles sum[4] = {Doubles{}, Doubles{}, Doubles{}, Doubles{}};
        Flags flags = {};
        for (int t = 0; t < taps; ++t) {
            const std::uint8_t* in = rows[indices[t]] + k;
            const Doubles w = Isa::Broadcast(weights + t);
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                flags = Isa::Either(flags, Step(Isa::BytesAsDoubles(in + DW * q), w, sum[q]));
            }
        }
        if (Isa::LaneBits(flags) != 0) {
            for (std::size_t j = k; j < k + 4 * DW; ++j) {
                out[j] = ExactColumnValue(plan.List(row), rows, j);
            }
            continue;
        }
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q) {
            Isa::StoreBytes(out + k + DW * q, sum[q]);
        }
    }
    return k;
}
