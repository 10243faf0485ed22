#pragma once
// Butteraugli distances of pictures from one reference, as libjxl 0.7's public API gives them (its
// 3-norm, as a float), from libjxl's own comparator, which keeps what it derives from the reference
// (about a quarter of a comparison) rather than deriving it again for each picture.
//
//   const ButteraugliComparer comparer(resampled);   // the reference, pf24bit sRGB
//   double d = comparer.To(decoded);                  // the same size as the reference
//
// A comparer compares one picture at a time (libjxl's keeps its working planes): one per thread.

#include "platform/core/TBitmap.h"

#include <memory>

namespace jxl {
class ButteraugliComparator;
}

namespace varnelio {

class ButteraugliComparer {
public:
    explicit ButteraugliComparer(const TBitmap& reference);
    ~ButteraugliComparer();
    ButteraugliComparer(const ButteraugliComparer&) = delete;
    ButteraugliComparer& operator=(const ButteraugliComparer&) = delete;

    double To(const TBitmap& candidate) const;

private:
    int width_;
    int height_;
    std::unique_ptr<jxl::ButteraugliComparator> comparator_;
};

} // namespace varnelio
