// A photo read through the batch's photo-format table and nothing else (every row handed out, then
// thrown away), for bench/compare to time beside the format library's own tool (avifdec, on the
// same threads); with --ppm, the rows upright as a PPM file, for comparing pixels with that tool's.
//
//   varnelio_photo_read [-j THREADS] [--ppm OUT.ppm] PHOTO
//
// Exit status 1 when the photo cannot be read.

#include "formats/BatchPhotoFormats.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TBitmap.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace varnelio;
    int threads = 1;
    const char* ppm = nullptr;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-j" && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
        } else if (argument == "--ppm" && i + 1 < argc) {
            ppm = argv[++i];
        } else {
            path = argv[i];
        }
    }
    const PhotoFormat* format = path == nullptr ? nullptr : FindBatchPhotoFormat(path);
    if (format == nullptr) {
        std::fprintf(stderr, "usage: varnelio_photo_read [-j THREADS] [--ppm OUT.ppm] PHOTO\n");
        return 2;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::perror(path);
        return 1;
    }
    try {
        PhotoReadOptions options;
        options.threads = threads;
        const std::unique_ptr<PhotoReader> reader = format->open(file, options);
        const TSize size = reader->RowSize();
        std::vector<std::uint8_t> row(static_cast<std::size_t>(size.Width) * 3);
        std::uint8_t* rows[1] = {row.data()};
        std::FILE* out = ppm != nullptr ? std::fopen(ppm, "wb") : nullptr;
        if (out != nullptr) {
            std::fprintf(out, "P6\n%d %d\n255\n", size.Width, size.Height);
        }
        for (int y = 0; y < size.Height; ++y) {
            reader->ReadRows(rows, 1);
            if (out != nullptr) {
                for (int x = 0; x < size.Width; ++x) {
                    const std::uint8_t rgb[3] = {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
                    std::fwrite(rgb, 1, 3, out);
                }
            }
        }
        reader->Finish();
        if (out != nullptr) {
            std::fclose(out);
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s: %s\n", path, e.Message().c_str());
        std::fclose(file);
        return 1;
    }
    std::fclose(file);
    return 0;
}
