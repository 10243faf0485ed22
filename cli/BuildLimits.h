#pragma once
// What this build of varnelio-batch lacks, in French, for --help and the README; empty for a build
// that has every format and option (the Linux one).
//
//   if (!BuildLimits().empty()) text += BuildLimits();

#include <string_view>

namespace varnelio {

std::string_view BuildLimits();

} // namespace varnelio
