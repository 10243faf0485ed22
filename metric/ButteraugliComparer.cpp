#include "metric/ButteraugliComparer.h"

#include "metric/ButteraugliPlanes.h"
#include "platform/core/Exceptions.h"

#include "lib/jxl/butteraugli/butteraugli.h"

namespace varnelio {

namespace {

// libjxl's public API compares with these: neutral weights, and 1.0 as 255 nits (its default
// intensity target).
jxl::ButteraugliParams ApiParams() {
    jxl::ButteraugliParams params;
    params.hf_asymmetry = 1.0f;
    params.xmul = 1.0f;
    params.intensity_target = 255.0f;
    return params;
}

} // namespace

ButteraugliComparer::ButteraugliComparer(const TBitmap& reference)
    : width_(reference.Width()), height_(reference.Height()),
      comparator_(std::make_unique<jxl::ButteraugliComparator>(LinearPlanes(reference), ApiParams())) {}

ButteraugliComparer::~ButteraugliComparer() = default;

double ButteraugliComparer::To(const TBitmap& candidate) const {
    if (candidate.Width() != width_ || candidate.Height() != height_) {
        throw EInternalError("Butteraugli : images de tailles différentes");
    }
    jxl::ImageF diffmap(static_cast<std::size_t>(width_), static_cast<std::size_t>(height_));
    comparator_->Diffmap(LinearPlanes(candidate), diffmap);
    // The API hands its distance out as a float.
    return static_cast<float>(ThreeNorm(diffmap));
}

} // namespace varnelio
