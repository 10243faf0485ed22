/*
 * Encodes at the top quality first and bisects the lower qualities only if that file is too large.
 * No quality is tried twice, and the latest fitting file is kept, so the result needs no further
 * encoding. The up-front checks and the failed search all throw ESizeBudget, with French messages
 * built by the same helpers.
 */
#include "photo-options/SizeBudget.h"

namespace varnelio {

namespace {

// French puts 0 and 1 in the singular.
std::string Bytes(std::uint64_t count) {
    return std::to_string(count) + (count > 1 ? " octets" : " octet");
}

std::string Budget(std::uint64_t budget) {
    return "Impossible de tenir en " + Bytes(budget) + " : ";
}

} // namespace

ESizeBudget::ESizeBudget(std::uint64_t budget, std::uint64_t smallest, std::uint64_t cameraData)
    : Exception(Budget(budget) + Bytes(smallest) + " même en qualité 0" +
                (cameraData > 0 ? ", dont " + Bytes(cameraData) + " de données de l'appareil" : "")) {}

FittedJpeg EncodeWithinBudget(std::uint64_t budget, int lowestQuality, int maxQuality,
                              const std::function<std::vector<std::uint8_t>(int quality)>& encode,
                              std::uint64_t atLeast, std::uint64_t cameraData) {
    // Equality fails too, since camera data that fills the budget leaves no byte for the picture.
    // This comes before the `atLeast` check so that its more specific message wins.
    if (cameraData > 0 && cameraData >= budget) {
        throw ESizeBudget(Budget(budget) + "les données de l'appareil en occupent à elles seules " +
                          Bytes(cameraData));
    }
    if (budget < atLeast) {
        throw ESizeBudget(
            Budget(budget) + "aucun fichier de cette image ne fait moins de " + Bytes(atLeast) +
            (cameraData > 0 ? ", dont " + Bytes(cameraData) + " de données de l'appareil" : ""));
    }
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
    // With qualities 1 to 25, `fits` starts at 0 and `tooLarge` at 25, so 12 is tried first, then
    // 18 if it fit or 6 if not.
    while (tooLarge - fits > 1) {
        const int quality = fits + (tooLarge - fits) / 2;
        std::vector<std::uint8_t> bytes = encode(quality);
        if (bytes.size() <= budget) {
            fits = quality;
            best = {std::move(bytes), quality};
            found = true;
        } else {
            tooLarge = quality;
            // If nothing ever fits, the search ends on `lowestQuality`, so this finally holds that
            // quality's size for the error message.
            smallest = bytes.size();
        }
    }
    if (!found) {
        throw ESizeBudget(budget, smallest, cameraData);
    }
    return best;
}

} // namespace varnelio
