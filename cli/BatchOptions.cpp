#include "BatchOptions.h"

#include <charconv>
#include <string_view>

namespace varnelio {

namespace {

int ParseInteger(std::string_view option, std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw UsageError(std::string(option) + " expects a whole number, not \"" + std::string(text) + "\"");
    }
    if (value < low || value > high) {
        throw UsageError(std::string(option) + " must be between " + std::to_string(low) + " and " +
                         std::to_string(high) + ", not " + std::to_string(value));
    }
    return value;
}

} // namespace

BatchOptions ParseBatchOptions(int argc, const char* const* argv) {
    BatchOptions options;
    options.kernel = FindKernel("Mitchell");
    bool onlyPhotos = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (onlyPhotos || arg.empty() || arg[0] != '-' || arg == "-") {
            options.photos.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPhotos = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            continue;
        }
        if (arg == "--overwrite") {
            options.overwrite = true;
            continue;
        }
        // Options with a value, as "--size 600" or "--size=600".
        std::string_view name = arg;
        std::string_view value;
        bool hasValue = false;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        } else if (!arg.starts_with("--") && arg.size() > 2) {
            name = arg.substr(0, 2); // "-j2", "-s600"
            value = arg.substr(2);
            hasValue = true;
        }
        const bool known = name == "-s" || name == "--size" || name == "-q" || name == "--quality" ||
                           name == "--filter" || name == "-o" || name == "--output-dir" || name == "-j" ||
                           name == "--jobs";
        if (!known) {
            throw UsageError("unknown option " + std::string(arg));
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                throw UsageError(std::string(name) + " needs a value");
            }
            value = argv[++i];
        }
        if (name == "-s" || name == "--size") {
            options.longSide = ParseInteger("--size", value, 50, 800);
        } else if (name == "-q" || name == "--quality") {
            options.quality = ParseInteger("--quality", value, 0, 100);
        } else if (name == "--filter") {
            options.kernel = FindKernel(value);
            if (options.kernel == nullptr) {
                throw UsageError("unknown filter \"" + std::string(value) +
                                 "\"; valid filters: " + KernelNames());
            }
        } else if (name == "-o" || name == "--output-dir") {
            if (value.empty()) {
                throw UsageError("--output-dir needs a folder");
            }
            options.outputDir = value;
        } else {
            options.jobs = ParseInteger("--jobs", value, 1, 256);
        }
    }
    if (!options.help && options.photos.empty()) {
        throw UsageError("no photo given");
    }
    return options;
}

const char* BatchHelpText() {
    return R"(Usage: varnelio-batch [options] PHOTO...

Turns each photo (JPEG or BMP) into a small web JPEG, exactly as the Varnelio window saves it:
resampled so that its longer side has the chosen length, encoded at the chosen quality, and
written as the photo's path without its extension followed by "_web.jpg".

Options:
  -s, --size N          length of the longer side in pixels, 50 to 800 (default 600)
  -q, --quality Q       JPEG quality, 0 to 100 (default 25)
      --filter NAME     resampling filter: Box, Triangle, Hermite, Bell, B-Spline,
                        Lanczos3 or Mitchell (default Mitchell)
  -o, --output-dir DIR  write the web versions into DIR instead of beside each photo
      --overwrite       replace existing web versions (otherwise they are skipped)
  -j, --jobs N          use N threads in all (default: one per processor core): photos
                        are converted side by side, and a photo with a thread to spare
                        decodes on one while resampling on the other; the output bytes
                        never depend on it
  -h, --help            show this help

For each photo one line gives the width, height and size before and after, followed by the
size report (transfer times at 56.6 kbit/s). A photo that fails prints its error and the others
go on; an existing output is skipped; a photo is never written over.
The last line counts the photos: "N converted, N skipped, N failed".

Exit status: 0 when no photo failed, 1 when some failed, 2 for a usage error.
)";
}

} // namespace varnelio
