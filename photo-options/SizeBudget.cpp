#include "SizeBudget.h"

namespace varnelio {

ESizeBudget::ESizeBudget(std::uint64_t budget, std::uint64_t smallest)
    : Exception("Impossible de tenir en " + std::to_string(budget) + " octets : " + std::to_string(smallest) +
                " octets même en qualité 0") {}

FittedJpeg EncodeWithinBudget(std::uint64_t budget, int lowestQuality, int maxQuality,
                              const std::function<std::vector<std::uint8_t>(int quality)>& encode) {
    FittedJpeg best{encode(maxQuality), maxQuality};
    if (best.bytes.size() <= budget) {
        return best;
    }
    std::uint64_t smallest = best.bytes.size();
    // Qualities from `fits` down fit (below the lowest: none known yet); from `tooLarge` up they
    // do not.
    int fits = lowestQuality - 1;
    int tooLarge = maxQuality;
    bool found = false;
    while (tooLarge - fits > 1) {
        const int quality = fits + (tooLarge - fits) / 2;
        std::vector<std::uint8_t> bytes = encode(quality);
        if (bytes.size() <= budget) {
            fits = quality;
            best = {std::move(bytes), quality};
            found = true;
        } else {
            tooLarge = quality;
            smallest = bytes.size();
        }
    }
    if (!found) {
        throw ESizeBudget(budget, smallest);
    }
    return best;
}

} // namespace varnelio
