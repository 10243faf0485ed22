/*
 * Reads numbers, directory entries and fractions from a TIFF structure. Of settles the byte order
 * once, and the other reads all end in Number, which does the bounds check; its null is passed up
 * by Find and Rational. Positions count from the start of the span given to Of.
 */
#include "ultrahdr/TiffDirectory.h"

namespace varnelio {

std::optional<TiffBytes> TiffBytes::Of(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != bytes[1] || (bytes[0] != 'M' && bytes[0] != 'I')) {
        return std::nullopt;
    }
    return TiffBytes(bytes, bytes[0] == 'M');
}

std::optional<std::uint32_t> TiffBytes::Number(std::uint64_t at, int size) const {
    // Subtracting only after `at` is known to be within the bytes keeps a huge offset from
    // wrapping round.
    if (at > bytes_.size() || static_cast<std::uint64_t>(size) > bytes_.size() - at) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        // Little-endian numbers are taken from their last byte back: 2A 00 is read as 00, then 2A,
        // giving 42.
        value = value << 8 | bytes_[at + static_cast<std::size_t>(bigEndian_ ? i : size - 1 - i)];
    }
    return value;
}

// Goes through the 12-byte entries in turn, so they need not be sorted, and the first of duplicate
// tags wins. The value field is read as four bytes whatever the type, so callers check the type
// before using it.
std::optional<TiffEntry> TiffBytes::Find(std::uint64_t directory, std::uint16_t tag) const {
    const std::optional<std::uint32_t> count = Number(directory, 2);
    for (std::uint32_t i = 0; count && i < *count; ++i) {
        const std::uint64_t at = directory + 2 + std::uint64_t{i} * 12;
        const auto entryTag = Number(at, 2);
        const auto type = Number(at + 2, 2);
        const auto values = Number(at + 4, 4);
        const auto value = Number(at + 8, 4);
        if (!entryTag || !type || !values || !value) {
            return std::nullopt;
        }
        if (*entryTag == tag) {
            return TiffEntry{static_cast<std::uint16_t>(*type), *values, *value};
        }
    }
    return std::nullopt;
}

std::optional<double> TiffBytes::Rational(std::uint64_t directory, std::uint16_t tag) const {
    const std::optional<TiffEntry> entry = Find(directory, tag);
    if (!entry || entry->count != 1 || (entry->type != 5 && entry->type != 10)) {
        return std::nullopt;
    }
    const auto numerator = Number(entry->value, 4);
    const auto denominator = Number(std::uint64_t{entry->value} + 4, 4);
    if (!numerator || !denominator || *denominator == 0) {
        return std::nullopt;
    }
    if (entry->type == 10) {
        // The same 32 bits read as signed: FFFFFFFF over 2 is -0.5.
        return static_cast<double>(static_cast<std::int32_t>(*numerator)) /
               static_cast<std::int32_t>(*denominator);
    }
    return static_cast<double>(*numerator) / *denominator;
}

} // namespace varnelio
