/*
 * Computes the size of the coefficient arrays from the block counts and sampling factors in the
 * parsed header, and turns a large enough figure into a request for huge pages.
 */
#include "pipeline/JpegCoefficients.h"

#include "platform/core/FreedMemory.h"

namespace varnelio {

std::int64_t DecoderCoefficientBytes(j_decompress_ptr cinfo) {
    if (!jpeg_has_multiple_scans(cinfo)) {
        return 0;
    }
    std::int64_t bytes = 0;
    for (int c = 0; c < cinfo->num_components; ++c) {
        const jpeg_component_info& component = cinfo->comp_info[c];
        // Widths and heights are padded to whole MCUs: 75 blocks at a sampling factor of 2 count
        // as 76.
        const auto roundUp = [](std::int64_t n, std::int64_t step) { return (n + step - 1) / step * step; };
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) *
                 static_cast<std::int64_t>(sizeof(JBLOCK));
    }
    return bytes;
}

void OfferHugePagesToCoefficients(std::int64_t coefficientBytes) {
    constexpr std::int64_t kHugeCoefficientBytes = std::int64_t{8} << 20;
    if (coefficientBytes >= kHugeCoefficientBytes) {
        OfferHugePagesToNextBlocks(static_cast<std::size_t>(coefficientBytes));
    }
}

} // namespace varnelio
