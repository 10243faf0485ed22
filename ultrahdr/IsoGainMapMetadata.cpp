/*
 * Decodes the binary metadata in one pass from front to back: two versions, a byte of flags, an
 * optional common denominator, two headrooms, then five fractions per channel. BigEndianReader
 * holds the position and FractionReader draws on it by reference, so the order of the calls is the
 * layout of the format. Values are handed out only after every check has passed; otherwise the
 * result carries a problem or the mark of a segment with versions only.
 */
#include "ultrahdr/IsoGainMapMetadata.h"

#include <cmath>

namespace varnelio {

namespace {

constexpr std::uint8_t kMultichannel = 0x80;
constexpr std::uint8_t kCommonDenominator = 0x08;

class BigEndianReader {
public:
    explicit BigEndianReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Takes the next bytes, most significant first, and moves past them: 0x01 0x2C gives 300. When
    // too few are left it gives null and does not move. The result holds 32 bits, so the size must
    // be 4 at most.
    std::optional<std::uint32_t> Unsigned(int size) {
        if (bytes_.size() - at_ < static_cast<std::size_t>(size) || at_ > bytes_.size()) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            value = value << 8 | bytes_[at_++];
        }
        return value;
    }
    std::size_t Left() const { return bytes_.size() - at_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

struct Fraction {
    double numerator = 0;
    double denominator = 1;
    double Value() const { return numerator / denominator; }
};

// Numerators signed or not, over the common denominator or each over its own.
class FractionReader {
public:
    // The denominator's place decides the size of the data: with one channel, seven fractions take
    // 56 bytes when each has its own, but 28 after a common one of 4 bytes.
    FractionReader(BigEndianReader& reader, std::optional<std::uint32_t> common)
        : reader_(reader), common_(common) {}

    std::optional<double> Next(bool isSigned) {
        const std::optional<std::uint32_t> n = reader_.Unsigned(4);
        const std::optional<std::uint32_t> d = common_ ? common_ : reader_.Unsigned(4);
        if (!n || !d || *d == 0) {
            return std::nullopt;
        }
        // The same 32 bits are read as two's complement when signed: 0xFFFFFFFF is -1, not
        // 4294967295.
        const double numerator = isSigned ? static_cast<double>(static_cast<std::int32_t>(*n)) : *n;
        return numerator / *d;
    }

private:
    BigEndianReader& reader_;
    std::optional<std::uint32_t> common_;
};

} // namespace

IsoGainMap ReadIsoGainMap(std::span<const std::uint8_t> metadata) {
    IsoGainMap iso;
    BigEndianReader reader(metadata);
    const std::optional<std::uint32_t> minimumVersion = reader.Unsigned(2);
    const std::optional<std::uint32_t> writerVersion = reader.Unsigned(2);
    if (!minimumVersion || !writerVersion) {
        iso.problem = "métadonnées ISO 21496-1 tronquées";
        return iso;
    }
    if (*minimumVersion != 0) {
        iso.problem =
            "métadonnées ISO 21496-1 de version " + std::to_string(*minimumVersion) + " non prises en charge";
        return iso;
    }
    if (reader.Left() == 0) {
        iso.versionOnly = true;
        return iso;
    }
    // Reading through the optional is sound here because at least one byte is left.
    const std::uint8_t flags = static_cast<std::uint8_t>(*reader.Unsigned(1));
    const int channels = (flags & kMultichannel) != 0 ? 3 : 1;
    std::optional<std::uint32_t> common;
    if ((flags & kCommonDenominator) != 0) {
        common = reader.Unsigned(4);
        if (!common || *common == 0) {
            iso.problem = "métadonnées ISO 21496-1 tronquées";
            return iso;
        }
    }
    FractionReader fractions(reader, common);
    // Headrooms and gamma are unsigned; the map's bounds and the offsets are signed, as a gain in
    // stops or an offset may be negative.
    const std::optional<double> baseHeadroom = fractions.Next(false);
    const std::optional<double> alternateHeadroom = fractions.Next(false);
    GainMapValues values;
    values.channels = channels;
    // Once a fraction fails, the loop stops, and nothing read so far reaches the caller.
    bool whole = baseHeadroom && alternateHeadroom;
    std::array<double, 3> baseOffset{};
    std::array<double, 3> alternateOffset{};
    for (int c = 0; c < channels && whole; ++c) {
        const std::optional<double> min = fractions.Next(true);
        const std::optional<double> max = fractions.Next(true);
        const std::optional<double> gamma = fractions.Next(false);
        const std::optional<double> base = fractions.Next(true);
        const std::optional<double> alternate = fractions.Next(true);
        whole = min && max && gamma && base && alternate;
        if (whole) {
            values.gainMapMin[c] = *min;
            values.gainMapMax[c] = *max;
            values.gamma[c] = *gamma;
            baseOffset[c] = *base;
            alternateOffset[c] = *alternate;
        }
    }
    if (!whole) {
        iso.problem = "métadonnées ISO 21496-1 tronquées";
        return iso;
    }
    // One channel fills only the first entries; they are copied to the other two so that every
    // triple is complete, offsets included, which started at 0 and not at the hdrgm defaults.
    if (channels == 1) {
        for (auto* triple :
             {&values.gainMapMin, &values.gainMapMax, &values.gamma, &baseOffset, &alternateOffset}) {
            (*triple)[1] = (*triple)[2] = (*triple)[0];
        }
    }
    // A base image brighter than its alternate is the HDR one, its gains running the other way:
    // a variant of the hdrgm values that this program does not turn into them.
    if (*baseHeadroom > *alternateHeadroom) {
        iso.problem = "image de base HDR (ISO 21496-1) non prise en charge";
        return iso;
    }
    // Gamma is read unsigned, so what this catches is a numerator of 0.
    if (values.gamma[0] <= 0 || values.gamma[1] <= 0 || values.gamma[2] <= 0) {
        iso.problem = "gamma de la carte de gain ISO 21496-1 incorrect";
        return iso;
    }
    values.offsetSdr = baseOffset;
    values.offsetHdr = alternateOffset;
    values.hdrCapacityMin = *baseHeadroom;
    values.hdrCapacityMax = *alternateHeadroom;
    iso.values = values;
    return iso;
}

} // namespace varnelio
