/*
 * Returns an empty view, so there is no limit to print.
 */
#include "cli/BuildLimits.h"

namespace varnelio {

std::string_view BuildLimits() {
    return {};
}

} // namespace varnelio
