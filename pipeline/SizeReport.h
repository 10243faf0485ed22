#pragma once
// The comparison shown after every preview: the photo as loaded against its web version.
//
//   std::string text = SizeReportText(work.Width(), work.Height(), 600, photoPath, previewPath);
//   // "AVANT : Largeur = 1024, Hauteur = 683, Poids = 180 Ko (26 sec à 56,6 Kbps)\rAPRES : ..."
//
// Byte counts are 64-bit, so files past 2 GiB report their true size and time.

#include "platform/core/TSize.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace varnelio {

// The size of the file at the path, or 0 when there is no such file (or it is a folder).
std::int64_t FileSizeOf(const std::string& path);

// "1023 octets", "1 Ko", "1,00 Mo", "2,50 Go": Round (halves to even) below 1 Mo, two decimals
// from 1 Mo on. The first form takes the decimal separator of the C locale in effect (set by
// setlocale(LC_ALL, "") at start: a comma under a French locale).
std::string FormatByteSize(double bytes);
std::string FormatByteSize(double bytes, std::string_view decimalSeparator);

// Whole seconds to send the bytes at 56.6 kbit/s: Round(bytes * 8 / 1000 / 56.6), extended precision.
std::int64_t TransferSeconds(std::int64_t bytes);

// The report's two lines, separated by a single carriage return. The after size follows the
// export's own size rule for the longer side.
std::string SizeReportText(int beforeWidth, int beforeHeight, int longSide, const std::string& photoPath,
                           const std::string& previewPath);
// The same with the decimal separator given (the window passes its user interface locale's, which
// does not depend on the C library having that locale installed).
std::string SizeReportText(int beforeWidth, int beforeHeight, int longSide, const std::string& photoPath,
                           const std::string& previewPath, std::string_view decimalSeparator);

// The same from byte counts already measured (the batch measures each file once, so that its own
// line and the report agree).
std::string SizeReportText(int beforeWidth, int beforeHeight, int longSide, std::int64_t beforeBytes,
                           std::int64_t afterBytes, std::string_view decimalSeparator);
// The same with the after size given: a box's, or a photo's not enlarged.
std::string SizeReportText(TSize before, TSize after, std::int64_t beforeBytes, std::int64_t afterBytes,
                           std::string_view decimalSeparator);

// The C locale's decimal separator ("." when it has none).
std::string LocaleDecimalSeparator();

} // namespace varnelio
