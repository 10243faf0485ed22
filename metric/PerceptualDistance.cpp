#include "metric/PerceptualDistance.h"

#include "jxl/JxlLibrary.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FreedMemory.h"

namespace varnelio {

namespace {

std::vector<std::uint8_t> RgbOf(const TBitmap& picture) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(picture.Width()) * picture.Height() * 3);
    std::uint8_t* out = rgb.data();
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, out += 3, row += 3) {
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
        }
    }
    return rgb;
}

} // namespace

struct PerceptualDistance::Library {
    JxlButteraugliApi* api = nullptr;
    std::unique_ptr<JxlThreads> threads; // goes after the API that runs on it

    ~Library() {
        if (api != nullptr) {
            Libjxl().JxlButteraugliApiDestroy(api);
        }
    }
};

PerceptualDistance::PerceptualDistance(const TBitmap& reference, int threads)
    : library_(std::make_unique<Library>()), width_(reference.Width()), height_(reference.Height()),
      reference_(RgbOf(reference)) {
    // Each comparison allocates and frees the same planes, tens of megabytes (with malloc, not
    // through the library's memory manager); reusing their pages halves its time.
    KeepHeapReady(static_cast<std::size_t>(PerceptualDistanceBytes({width_, height_})));
    library_->api = Libjxl().JxlButteraugliApiCreate(nullptr);
    if (library_->api == nullptr) {
        throw Exception("Erreur Butteraugli : mémoire insuffisante");
    }
    library_->threads = std::make_unique<JxlThreads>(threads);
    if (library_->threads->Runner() != nullptr) {
        Libjxl().JxlButteraugliApiSetParallelRunner(library_->api, Libjxl().JxlThreadParallelRunner,
                                                    library_->threads->Runner());
    }
}

PerceptualDistance::~PerceptualDistance() = default;

double PerceptualDistance::To(const TBitmap& candidate) const {
    if (candidate.Width() != width_ || candidate.Height() != height_) {
        throw Exception("Erreur Butteraugli : les images à comparer n'ont pas la même taille");
    }
    const std::vector<std::uint8_t> rgb = RgbOf(candidate);
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    JxlButteraugliResult* result = Libjxl().JxlButteraugliCompute(
        library_->api, static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_), &format,
        reference_.data(), reference_.size(), &format, rgb.data(), rgb.size());
    if (result == nullptr) {
        throw Exception("Erreur Butteraugli : comparaison impossible");
    }
    const double distance = Libjxl().JxlButteraugliResultGetDistance(result, 3.0f);
    Libjxl().JxlButteraugliResultDestroy(result);
    return distance;
}

void WarmUpPerceptualDistance() noexcept {
    try {
        const TBitmap small = [] {
            TBitmap picture;
            picture.SetPixelFormat(TPixelFormat::pf24bit);
            picture.SetSize(32, 32);
            return picture;
        }();
        PerceptualDistance(small, 1).To(small);
    } catch (...) {
        // The first real comparison reports it.
    }
}

std::int64_t PerceptualDistanceTouchedBytes(TSize picture) {
    // Butteraugli's planes at several scales for both pictures, kept for the next comparison, and
    // the two pictures as RGB: 280 bytes a pixel measured (page faults) at 600 x 450, 300 counted.
    // With fewer made ready, the first comparison took 2,500 faults of its own and half as long
    // again as the next.
    return 300 * static_cast<std::int64_t>(picture.Width) * picture.Height;
}

std::int64_t PerceptualDistanceBytes(TSize picture) {
    // A third more than is touched, and 8 MiB whatever the size.
    const std::int64_t touched = PerceptualDistanceTouchedBytes(picture);
    return touched + touched / 3 + 8 * (1 << 20);
}

} // namespace varnelio
