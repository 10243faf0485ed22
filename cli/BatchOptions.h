#pragma once
// The batch tool's command line.
//
//   BatchOptions options = ParseBatchOptions(argc, argv);   // throws UsageError

#include "Kernels.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace varnelio {

struct BatchOptions {
    int longSide = 600;
    int quality = 25;
    const TKernelEntry* kernel = nullptr; // Mitchell unless --filter
    std::string outputDir;                // empty: beside each photo
    bool overwrite = false;
    int jobs = 0; // 0: one per core
    bool help = false;
    std::vector<std::string> photos;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

BatchOptions ParseBatchOptions(int argc, const char* const* argv);

const char* BatchHelpText();

} // namespace varnelio
