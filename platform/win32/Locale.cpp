/*
 * Reads the user's decimal separator from the system's locale data, with "." when the system gives
 * none.
 */
#include "platform/win32/Locale.h"

#include "platform/core/windows/WideText.h"

#include <windows.h>

namespace varnelio {

std::string DecimalSeparator() {
    wchar_t separator[8] = L"";
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) == 0) {
        return ".";
    }
    return Utf8(separator);
}

} // namespace varnelio
