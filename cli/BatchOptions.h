#pragma once
// The batch tool's command line, read with getopt_long: long options may be shortened to any
// unambiguous prefix ("--qual 40"), values follow as "--size 600", "--size=600", "-s 600" or "-s600".
//
//   BatchOptions options = ParseBatchOptions(argc, argv);   // throws UsageError (French text)
//
// To add an option, add a row to the table in BatchOptions.cpp and its line to the help text.

#include "Kernels.h"
#include "PhotoOptions.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnelio {

// The batch's longer side may go beyond the window's 50 to 800; the size rule is the same.
inline constexpr int kBatchMinLongSide = 1;
inline constexpr int kBatchMaxLongSide = 16384;

struct BatchOptions {
    int longSide = 600;
    int quality = 25;
    const TKernelEntry* kernel = nullptr; // Mitchell unless --filter
    std::string outputDir;                // empty: beside each photo
    std::string suffix = "_web";          // output: the photo's name without extension + suffix + ".jpg"
    bool recursive = false;               // folders: their subfolders too
    bool overwrite = false;
    PhotoOptions photo;     // --auto-orient, --srgb, --keep-exif, --max-size, --optimize, ...
    bool keepDates = false; // the output's modification time is the photo's
    int jobs = 0;           // 0: one per core
    bool help = false;
    bool version = false;
    std::vector<std::string> photos;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

BatchOptions ParseBatchOptions(int argc, const char* const* argv);

// "40000", "40k", "40 Ko", "1.5M", "2 Mo": bytes, with 1k = 1024 bytes as in the size report.
std::uint64_t ParseByteSize(std::string_view text);

const char* BatchHelpText();
// "varnelio-batch 1.2.3" and a line feed.
std::string BatchVersionText();

} // namespace varnelio
