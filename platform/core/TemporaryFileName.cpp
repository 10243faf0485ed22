/*
 * Recognises temporary names by their tail alone, without touching the disk.
 */
#include "platform/core/TemporaryFiles.h"

namespace varnelio {

bool IsTemporaryFileName(std::string_view name) {
    constexpr std::string_view kEnd = ".tmp";
    constexpr std::size_t kHexDigits = 12;
    // At least 18 characters, as in "a.0123456789ab.tmp"; this also keeps the subtractions below
    // from wrapping under zero.
    if (name.size() < 1 + 1 + kHexDigits + kEnd.size() || !name.ends_with(kEnd)) {
        return false;
    }
    const std::string_view hex = name.substr(name.size() - kEnd.size() - kHexDigits, kHexDigits);
    for (const char c : hex) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return name[name.size() - kEnd.size() - kHexDigits - 1] == '.';
}

} // namespace varnelio
