#pragma once
// How many taps one list of an axis may hold, as the resampler sizes its lists: for memory
// estimates made before anything is allocated.
//
//   std::int64_t taps = MaxTapsPerList(600, 4032, 2.0f);

#include <cstdint>

namespace varnelio {

std::int64_t MaxTapsPerList(int destination, int source, float radius);

} // namespace varnelio
