#pragma once
// The batch tool's command line, read with getopt_long: long options may be shortened to any
// unambiguous prefix ("--qual 40"), values follow as "--size 600", "--size=600", "-s 600" or "-s600".
//
//   BatchOptions options = ParseBatchOptions(argc, argv);   // throws UsageError (French text)
//
// To add an option, add one row to the table in BatchOptions.cpp: getopt_long reads it, the help
// (BatchHelp.h) is written from it, and a test checks the man page against it.

#include "jobs/JobSettings.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnelio {

// The batch's longer side may go beyond the window's 50 to 800; the size rule is the same.
inline constexpr int kBatchMinLongSide = 1;
inline constexpr int kBatchMaxLongSide = 16384;

// --shard K/N: the K-th of N shares, from 1.
struct BatchShard {
    int index = 1;
    int count = 1;
};

// At most this many sizes in one -s list.
inline constexpr std::size_t kBatchMaxSizes = 16;

// The command line's value: how each photo is converted and where its versions go (JobSettings,
// the one options value the plan, the jobs and the conversion read), then what the run does.
struct BatchOptions : JobSettings {
    // The batch's tables of photo and output formats, and the photo options' finishing.
    BatchOptions();

    bool srcset = false; // after each photo, the srcset value of its versions
    // Which of the boxes' options were given: they go with a box only, and --fit with no --fill.
    bool fitGiven = false;
    bool fillGiven = false;
    bool gravityGiven = false;
    // Which names were given: --suffix is a shorthand for --name.
    bool nameGiven = false;
    bool suffixGiven = false;
    bool recursive = false; // folders: their subfolders too
    int jobs = 0;           // 0: one per processor the process may use
    // Lists of photo paths, read after the photos given as arguments; "-" is standard input.
    std::vector<std::string> fileLists;
    bool nullSeparated = false; // the lists' paths end with a NUL byte rather than a line feed
    // Under the output folder, a listed path keeps its folders below this one; empty: a relative
    // path keeps its own, an absolute one none.
    std::string base;
    BatchShard shard;    // this run's share of the photos
    bool json = false;   // one JSON object per photo on standard output
    bool quiet = false;  // French lines only for failures (none with --json)
    bool dryRun = false; // plan and say what would be done, write nothing
    bool help = false;
    bool version = false;
    std::vector<std::string> photos;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

BatchOptions ParseBatchOptions(int argc, const char* const* argv);

// Where an option is listed in the help and the man page.
enum class OptionGroup { Conversion, Photo, Scale, Other };

// One option of the command line.
struct OptionRow {
    const char* name;      // the long name, without "--"
    int key;               // the one-letter form, or a number past every character when there is none
    const char* valueName; // its value in the help ("N", "DOSSIER"); null when it takes none
    OptionGroup group;
    // French, starting in lower case; "\n" starts a new line, longer lines are wrapped, and
    // "{filtres}" stands for the list of filters, "{formats}" for the output formats.
    const char* help;
    void (*apply)(BatchOptions& options, std::string_view value);
};

// Every option, in the order of the help within each group.
std::span<const OptionRow> BatchOptionRows();

// "Box, Triangle, ..., Lanczos3 ou Mitchell": the filters of the kernel table.
std::string FilterNamesText();

// Where options that were each accepted cannot go together (--lossless with a format that has no
// lossless mode, a size past the format's limit, JPEG's options with another format).
void CheckOptionCombinations(const BatchOptions& options);

// "40000", "40k", "40 Ko", "1.5M", "2 Mo": bytes, with 1k = 1024 bytes as in the size report.
std::uint64_t ParseByteSize(std::string_view text);

// "varnelio-batch 1.2.3" and a line feed.
std::string BatchVersionText();

} // namespace varnelio
