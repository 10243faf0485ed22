// Each quality's distance from the resampled picture, for a photo and the batch's output formats:
// the figures the quality search's typical curves and its strategy are drawn from.
//
//   varnelio_quality_curve photo.jpg 600 40 95          // "format quality bytes distance" lines
//   varnelio_quality_curve photo.jpg 600 40 95 avif     // one format only

#include "encoders/BatchOutputFormats.h"
#include "formats/BatchPhotoFormats.h"
#include "metric/PerceptualDistance.h"
#include "pipeline/PhotoConversion.h"
#include "platform/core/Exceptions.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace varnelio;

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s photo long-side lowest-quality highest-quality [format]\n", argv[0]);
        return 2;
    }
    try {
        ConversionOptions settings;
        settings.sizes = {std::atoi(argv[2])};
        const PhotoFormat* format = FindBatchPhotoFormat(argv[1]);
        if (format == nullptr) {
            std::fprintf(stderr, "not a photo: %s\n", argv[1]);
            return 2;
        }
        const TBitmap picture = ResampledPicture(argv[1], *format, settings);
        const int lowest = std::atoi(argv[3]);
        const int highest = std::atoi(argv[4]);
        for (const OutputFormat* output : BatchOutputFormats()) {
            if (argc == 6 && output->name != argv[5]) {
                continue;
            }
            std::vector<double> distances(static_cast<std::size_t>(highest - lowest + 1));
            std::vector<std::size_t> sizes(distances.size());
            // Two comparisons at once, each on its own copy of the reference.
            const auto measure = [&](int parity) {
                const PerceptualDistance distance(picture);
                for (int q = lowest + parity; q <= highest; q += 2) {
                    const std::vector<std::uint8_t> bytes = output->encode(picture, q, {});
                    sizes[static_cast<std::size_t>(q - lowest)] = bytes.size();
                    distances[static_cast<std::size_t>(q - lowest)] = distance.To(output->decode(bytes));
                }
            };
            std::thread odd(measure, 1);
            measure(0);
            odd.join();
            for (int q = lowest; q <= highest; ++q) {
                std::printf("%s %d %zu %.6f\n", std::string(output->name).c_str(), q,
                            sizes[static_cast<std::size_t>(q - lowest)],
                            distances[static_cast<std::size_t>(q - lowest)]);
            }
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
