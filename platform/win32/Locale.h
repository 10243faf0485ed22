#pragma once
// The user's number format, as the program words sizes and times.

#include <string>

namespace varnelio {

// The decimal separator of the user's locale (LOCALE_SDECIMAL): "," in French.
std::string DecimalSeparator();

} // namespace varnelio
