#pragma once
// The axis plans made last, kept for the next photos of the same sizes: a folder of one camera's
// photos builds its tap lists, and lays them out, once for all its photos instead of twice a
// photo. A plan never changes once made, so threads share it.
//
//   std::shared_ptr<const AxisPlan> columns = SharedAxisPlan(600, 4032, *FindKernel("Mitchell"));

#include "resample/AxisPlan.h"
#include "resample/Kernels.h"

#include <memory>

namespace varnelio {

// The plan of BuildTapLists(destination, source, AxisScale(destination, source), kernel's function,
// kernel's radius), found or made; throws as BuildTapLists does where the floating-point modes are
// not the ones the resampler needs, found or not.
std::shared_ptr<const AxisPlan> SharedAxisPlan(int destination, int source, const TKernelEntry& kernel);

} // namespace varnelio
