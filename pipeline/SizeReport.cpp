/*
 * Turns pixel sizes and byte counts into a two-line before and after text in French. The
 * SizeReportText overloads hand over to one another: paths are measured into byte counts, the
 * after size is worked out by OutputSize, and the last overload joins two ReportLine results. Each
 * line sends its bytes through FormatByteSize and TransferSeconds. The decimal separator travels
 * down as a parameter, so both lines use the same one. A file that cannot be measured counts as 0
 * bytes and still gets its line.
 */
#include "pipeline/SizeReport.h"

#include "pipeline/WebExport.h"
#include "platform/core/FilePaths.h"
#include "resample/ExtendedMath.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace varnelio {

namespace {

// Units go up in steps of 1024; as powers of two they divide a size without losing digits.
constexpr double kKilo = 1024.0;
constexpr double kMega = 1048576.0;
constexpr double kGiga = 1073741824.0;

// With the default rounding mode a tie goes to the even neighbour: 2.5 gives "2", 3.5 gives "4".
std::string RoundedInteger(Extended value) {
    return std::to_string(static_cast<std::int64_t>(std::nearbyint(value)));
}

// The value with two decimals (at most seven significant digits), a decimal half rounded away from
// zero on the value's 18-digit decimal form: 1.125 gives "1.13", as a size display is read.
std::string FixedTwoDecimals(Extended value, std::string_view separator) {
    // Eighteen decimal digits always fit in the 64-bit integer they are gathered into below.
    constexpr int kSignificant = 18;
    constexpr int kPrecision = 7;
    char text[64];
    std::snprintf(text, sizeof text, "%.*Le", kSignificant - 1, value);
    if (!std::isfinite(value)) {
        return text;
    }
    // text is "d<point>ddddddddddddddddde<exp>", the point being the locale's: read its digits as one
    // integer and its exponent.
    std::uint64_t digits = 0;
    const char* at = text;
    for (; *at != '\0' && *at != 'e'; ++at) {
        if (*at >= '0' && *at <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
        }
    }
    const int exponent = *at == 'e' ? std::atoi(at + 1) : 0;
    // 1.125 has exponent 0 and keeps 3 digits; 123456.789 has exponent 5 and is held to 7, which
    // leaves one decimal.
    const int keep = std::min(kPrecision, exponent + 3); // digits kept, down to the hundredths at most

    std::uint64_t kept = 0;
    int scale = -2; // kept * 10^scale is the rounded value
    // At keep 0 the value can still round up to 0.01; below that, kept stays 0 and the result
    // reads "0.00".
    if (keep >= 0) {
        std::uint64_t divisor = 1;
        for (int i = 0; i < kSignificant - keep; ++i) {
            divisor *= 10;
        }
        // The divisor is at least 10^11, so its half is exact. A carry needs no special case,
        // since scale is fixed: 9.999 gives 1000 at scale -2, read as 10.00.
        kept = digits / divisor + (digits % divisor >= divisor / 2 ? 1 : 0);
        scale = exponent + 1 - keep;
    }

    std::string result = std::to_string(kept);
    if (scale >= 0) {
        return result + std::string(static_cast<std::size_t>(scale), '0') + std::string(separator) + "00";
    }
    const std::size_t decimals = static_cast<std::size_t>(-scale);
    // Pads small values so that one digit stands before the separator: 5 at scale -2 becomes
    // "005", then "0.05".
    if (result.size() <= decimals) {
        result.insert(0, decimals + 1 - result.size(), '0');
    }
    result.insert(result.size() - decimals, separator);
    if (decimals == 1) {
        result += '0';
    }
    return result;
}

std::string ReportLine(const char* label, int width, int height, std::int64_t bytes,
                       std::string_view separator) {
    return std::string(label) + " : Largeur = " + std::to_string(width) +
           ", Hauteur = " + std::to_string(height) +
           ", Poids = " + FormatByteSize(static_cast<double>(bytes), separator) + " (" +
           std::to_string(TransferSeconds(bytes)) + " sec à 56,6 Kbps)";
}

} // namespace

std::int64_t FileSizeOf(const std::string& path) {
    std::error_code ec;
    // The error_code overloads report failure without throwing; a file that vanishes between the
    // two calls also gives 0.
    if (path.empty() || !std::filesystem::is_regular_file(PathOf(path), ec)) {
        return 0;
    }
    const std::uintmax_t size = std::filesystem::file_size(PathOf(path), ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

std::string LocaleDecimalSeparator() {
    // The text belongs to the C library and later locale calls may overwrite it, so it is returned
    // as a copy.
    const char* point = std::localeconv()->decimal_point;
    return point != nullptr && *point != '\0' ? point : ".";
}

std::string FormatByteSize(double bytes) {
    return FormatByteSize(bytes, LocaleDecimalSeparator());
}

std::string FormatByteSize(double bytes, std::string_view decimalSeparator) {
    const Extended x = bytes;
    // The unit is chosen before rounding, so 1048575 bytes shows as "1024 Ko", not "1,00 Mo".
    if (x < kKilo) {
        return RoundedInteger(x) + " octets";
    }
    if (x < kMega) {
        return RoundedInteger(x / kKilo) + " Ko";
    }
    if (x < kGiga) {
        return FixedTwoDecimals(x / kMega, decimalSeparator) + " Mo";
    }
    return FixedTwoDecimals(x / kGiga, decimalSeparator) + " Go";
}

std::int64_t TransferSeconds(std::int64_t bytes) {
    // bytes * 8 is exact in the 64-bit significand, so no 64-bit integer product can overflow.
    const Extended bits = static_cast<Extended>(bytes) * 8;
    // 184320 bytes are 1474560 bits; divided by 1000 and by 56.6 that is 26.05, so 26 seconds.
    return static_cast<std::int64_t>(std::nearbyint(bits / 1000 / 56.6L));
}

std::string SizeReportText(int beforeWidth, int beforeHeight, int longSide, const std::string& photoPath,
                           const std::string& previewPath) {
    return SizeReportText(beforeWidth, beforeHeight, longSide, photoPath, previewPath,
                          LocaleDecimalSeparator());
}

std::string SizeReportText(int beforeWidth, int beforeHeight, int longSide, const std::string& photoPath,
                           const std::string& previewPath, std::string_view decimalSeparator) {
    return SizeReportText(beforeWidth, beforeHeight, longSide, FileSizeOf(photoPath), FileSizeOf(previewPath),
                          decimalSeparator);
}

std::string SizeReportText(int beforeWidth, int beforeHeight, int longSide, std::int64_t beforeBytes,
                           std::int64_t afterBytes, std::string_view decimalSeparator) {
    return SizeReportText({beforeWidth, beforeHeight}, OutputSize(beforeWidth, beforeHeight, longSide),
                          beforeBytes, afterBytes, decimalSeparator);
}

std::string SizeReportText(TSize before, TSize after, std::int64_t beforeBytes, std::int64_t afterBytes,
                           std::string_view decimalSeparator) {
    return ReportLine("AVANT", before.Width, before.Height, beforeBytes, decimalSeparator) + "\r" +
           ReportLine("APRES", after.Width, after.Height, afterBytes, decimalSeparator);
}

} // namespace varnelio
