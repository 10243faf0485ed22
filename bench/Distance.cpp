// The Butteraugli distance (the 3-norm --target-quality uses) of a picture from a reference of the
// same size, each read through the batch's photo-format table as it stores its pixels: for
// bench/compare to measure other encoders' files against the resampled picture (a lossless WebP of
// it, which varnelio-batch writes).
//
//   varnelio_distance REFERENCE.webp CANDIDATE.avif     // prints the distance
//
// Exit status 1 when a picture cannot be read or the sizes differ.

#include "formats/BatchPhotoFormats.h"
#include "metric/PerceptualDistance.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TBitmap.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace varnelio;

TBitmap Read(const char* path) {
    const PhotoFormat* format = FindBatchPhotoFormat(path);
    if (format == nullptr) {
        throw Exception(std::string("not a photo: ") + path);
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) {
        throw Exception(std::string("cannot open ") + path);
    }
    const std::unique_ptr<PhotoReader> reader = format->open(file.get(), {});
    const TSize size = reader->RowSize();
    TBitmap picture;
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    picture.SetSize(size.Width, size.Height);
    for (int y = 0; y < size.Height; ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        reader->ReadRows(&row, 1);
    }
    reader->Finish();
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: varnelio_distance REFERENCE CANDIDATE\n");
        return 2;
    }
    try {
        const TBitmap reference = Read(argv[1]);
        const TBitmap candidate = Read(argv[2]);
        if (reference.Width() != candidate.Width() || reference.Height() != candidate.Height()) {
            std::fprintf(stderr, "the sizes differ\n");
            return 1;
        }
        std::printf("%.5f\n", PerceptualDistance(reference).To(candidate));
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
