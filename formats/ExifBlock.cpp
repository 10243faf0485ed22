/*
 * Puts the six-byte Exif header before data that lacks it and copies data that has it unchanged;
 * empty data gives an empty block, not a lone header.
 */
#include "formats/ExifBlock.h"

#include <algorithm>

namespace varnelio {

std::vector<std::uint8_t> ExifBlockOf(std::span<const std::uint8_t> data) {
    static constexpr std::uint8_t kHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (data.empty()) {
        return {};
    }
    std::vector<std::uint8_t> block;
    if (data.size() < sizeof kHeader || !std::equal(kHeader, kHeader + sizeof kHeader, data.begin())) {
        block.assign(kHeader, kHeader + sizeof kHeader);
    }
    block.insert(block.end(), data.begin(), data.end());
    return block;
}

} // namespace varnelio
