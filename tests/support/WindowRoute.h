#pragma once
// What the window saves for a photo file: load it by its extension, flatten it into the working
// bitmap, export it at the values. The batch and the streaming conversion are compared with it.
//
//   RegisterPhotoFormats();
//   std::vector<uint8_t> expected = WindowRouteExport(photo, 600, 25, dir.File("web.jpg"));

#include "resample/Kernels.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnelio::test {

// Writes the web version to `output` and returns its bytes.
std::vector<std::uint8_t> WindowRouteExport(const std::string& photo, int longSide, int quality,
                                            const std::string& output,
                                            const TKernelEntry& kernel = *FindKernel("Mitchell"));

} // namespace varnelio::test
